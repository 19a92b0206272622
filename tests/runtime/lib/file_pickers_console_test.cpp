// The pickers in znrun's console mode, run as a separate process: no dialog can be seen, so the
// path is read from standard input after the picker's title.
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/runtime/host/test_applets.h"
#include "tests/runtime/host/znrun_process.h"

namespace zintra::test {
namespace {

TEST(FilePickersInConsoleMode, ReadThePathFromStandardInput) {
    struct Case {
        const char* builtin;
        QByteArray input;
        QByteArray out;
        QByteArray prompt;
    };
    const Case cases[] = {
        {"OpenFileDlg", "\\docs\\a.txt\n", "[\\docs\\a.txt]\n", "Open"},
        {"SaveFileDlg", "b.txt\n", "[b.txt]\n", "Save"},
        {"OpenFileDlg", "", "[]\n", "Open"},  // the end of the input is a cancel
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.builtin);
        Script s;
        s.text(u"[").run("puts").text(u"Text|*.txt").call(c.builtin).run("puts").putsl(u"]").halt();
        const QString applet = dir.filePath(QStringLiteral("pick.app"));
        s.write(applet.toStdString());
        const ProcessResult r = runZnrun({QStringLiteral("--console"), applet}, c.input);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, c.out);
        EXPECT_TRUE(r.err.contains(c.prompt)) << r.err.toStdString();
    }
}

}  // namespace
}  // namespace zintra::test
