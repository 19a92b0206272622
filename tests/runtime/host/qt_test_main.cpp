// The host tests' main: GoogleTest inside znrun's own application object, on the offscreen
// platform, so that widgets, events and dialogs are real.
#include <gtest/gtest.h>

#include "runtime/host/host_application.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    zintra::HostApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
