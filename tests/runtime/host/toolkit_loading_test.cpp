// Which runs of znrun load the GUI toolkit, seen from the dynamic loader's own log of the
// libraries it maps (LD_DEBUG=libs into files): a console applet that can call only plain
// built-ins runs without Qt, and every other run still works, in the runtime that has it.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/runtime/host/test_applets.h"
#include "tests/runtime/host/znrun_process.h"

namespace zintra::test {
namespace {

class ToolkitLoading : public testing::Test {
  protected:
    QString applet(const Script& script) {
        const QString path = m_dir.filePath(QStringLiteral("t.app"));
        script.write(path.toStdString());
        return path;
    }

    // The run, with the loader writing what it maps to files in a folder of their own.
    ProcessResult run(const QStringList& arguments,
                      QProcessEnvironment environment = environmentWithoutDisplay()) {
        environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("libs"));
        environment.insert(QStringLiteral("LD_DEBUG_OUTPUT"),
                           m_logDir.filePath(QStringLiteral("ld")));
        return runZnrun(arguments, {}, environment);
    }

    // Every log the loader wrote, one file per process.
    QByteArray loaderLog() const {
        QByteArray log;
        for (const QString& name : QDir(m_logDir.path()).entryList(QDir::Files)) {
            QFile file(m_logDir.filePath(name));
            if (file.open(QIODevice::ReadOnly)) log += file.readAll();
        }
        return log;
    }

    QTemporaryDir m_dir;
    QTemporaryDir m_logDir;
};

// The log names the C library whatever the program is, so an empty log cannot pass as one
// without Qt.
constexpr const char* kAlwaysLoaded = "libc.so.6";

TEST_F(ToolkitLoading, AConsoleAppletOfPlainBuiltinsRunsWithoutQt) {
    Script s;
    s.text(u"abc").call("strlen").printResult();
    s.number(5).number(20).call("settimer").printResult();
    s.number(1).call("event").printResult();
    s.putsl(u"done").halt();
    const ProcessResult r = run({QStringLiteral("--console"), applet(s)});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, QByteArray("3\n5\n11\ndone\n"));
    const QByteArray log = loaderLog();
    EXPECT_TRUE(log.contains(kAlwaysLoaded)) << log.left(2000).constData();
    EXPECT_FALSE(log.contains("libQt6")) << log.constData();
}

TEST_F(ToolkitLoading, ASourceOfPlainBuiltinsCompiledInMemoryRunsWithoutQt) {
    const QString source = m_dir.filePath(QStringLiteral("t.zn"));
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("main()\n{\n    puts(\"from source\\r\\n\");\n}\n");
    file.close();
    const ProcessResult r = run({QStringLiteral("--console"), source});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, QByteArray("from source\n"));
    const QByteArray log = loaderLog();
    EXPECT_TRUE(log.contains(kAlwaysLoaded));
    EXPECT_FALSE(log.contains("libQt6")) << log.constData();
}

// A console applet that can draw is handed to the window runtime, which draws as before; so is
// every run in window mode. Both prove the hand-over by what they print.
TEST_F(ToolkitLoading, AnAppletThatCanDrawAndWindowModeRunWithQt) {
    Script s;
    s.number(255).number(0).number(0).run("setpixelattr");
    s.number(3).number(4).run("setpixel");
    s.number(3).number(4).call("getpixelR").printResult();
    s.putsl(u"drawn").halt();
    const QString path = applet(s);
    {
        SCOPED_TRACE("console");
        const ProcessResult r = run({QStringLiteral("--console"), path});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, QByteArray("255\ndrawn\n"));
        EXPECT_TRUE(loaderLog().contains("libQt6Widgets"));
    }
    Script quits;
    quits.putsl(u"shown").run("quit").halt();
    QProcessEnvironment offscreen = environmentWithoutDisplay();
    offscreen.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const QString& name : QDir(m_logDir.path()).entryList(QDir::Files))
        QFile::remove(m_logDir.filePath(name));
    {
        SCOPED_TRACE("window");
        const ProcessResult r = run({applet(quits)}, offscreen);
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 0);
        // In window mode the console text goes to the console window, not standard output.
        EXPECT_EQ(r.out, QByteArray());
        EXPECT_TRUE(loaderLog().contains("libQt6Widgets"));
    }
}

// znrun alone, without znrun-qt beside it: plain applets still run, and a run that needs the
// toolkit fails with the reason and exit code 1 instead of running without it.
TEST_F(ToolkitLoading, WithoutTheWindowRuntimeOnlyPlainRunsWork) {
    const QString bin = m_dir.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString lonely = bin + QStringLiteral("/znrun");
    ASSERT_TRUE(QFile::copy(znrunPath(), lonely));
    Script plain;
    plain.putsl(u"plain").halt();
    Script draws;
    draws.number(1).number(1).run("setpixel").putsl(u"drawn").halt();
    const QString plainPath = m_dir.filePath(QStringLiteral("plain.app"));
    const QString drawsPath = m_dir.filePath(QStringLiteral("draws.app"));
    plain.write(plainPath.toStdString());
    draws.write(drawsPath.toStdString());

    QProcess process;
    process.setProcessEnvironment(environmentWithoutDisplay());
    process.start(lonely, {QStringLiteral("--console"), plainPath});
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(process.readAllStandardOutput(), QByteArray("plain\n"));

    process.start(lonely, {QStringLiteral("--console"), drawsPath});
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_EQ(process.readAllStandardOutput(), QByteArray());
    const QByteArray err = process.readAllStandardError();
    EXPECT_TRUE(err.startsWith("znrun: cannot start ")) << err.constData();
    EXPECT_TRUE(err.contains("/libexec/zintra/znrun-qt: No such file or directory"))
        << err.constData();
}

}  // namespace
}  // namespace zintra::test
