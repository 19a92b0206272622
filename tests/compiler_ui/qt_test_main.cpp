// The dialog tests' main: GoogleTest inside a widget application on the offscreen platform, so
// that widgets, events, pickers and message boxes are real.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
