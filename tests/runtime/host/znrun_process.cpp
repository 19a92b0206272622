// Starting znrun and waiting for it.
#include "tests/runtime/host/znrun_process.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

namespace zintra::test {

// The path is fixed when the tests are built, from ZINTRA_BINARY_DIR, so the znrun of the same
// build tree is the one that runs.
QString znrunPath() {
    return QStringLiteral(ZINTRA_BINARY_DIR "/bin/znrun");
}

// Failures are recorded with EXPECT rather than ASSERT, so the test goes on and the path is
// returned even when the open or the write failed.
QString writeFile(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(file.write(bytes), bytes.size());
    return path;
}

QProcessEnvironment environmentWithoutDisplay() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without these variables znrun finds no display or Qt platform in the tester's session, and
    // ZINTRA_DEBUG is not passed on to it.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "ZINTRA_DEBUG"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

ProcessResult runZnrun(const QStringList& arguments, const QByteArray& input,
                       const QProcessEnvironment& environment, int timeLimitMs,
                       const std::function<void()>& childSetup) {
    QProcess process;
    process.setProcessEnvironment(environment);
    // Qt runs this function in the child after the fork and before znrun is executed.
    if (childSetup) process.setChildProcessModifier(childSetup);
    QElapsedTimer clock;
    clock.start();
    process.start(znrunPath(), arguments);
    ProcessResult result;
    // If znrun cannot be started, the default result comes back: not finished, exit code -1, no
    // output.
    if (!process.waitForStarted()) return result;
    process.write(input);
    // Closing stdin after the input lets znrun read to end of file instead of waiting for more.
    process.closeWriteChannel();
    result.finished = process.waitForFinished(timeLimitMs);
    if (!result.finished) {
        // After the kill, the unlimited wait reaps the child so that its exit status and output
        // can still be read below.
        process.kill();
        process.waitForFinished();
    }
    result.milliseconds = clock.elapsed();
    // A crash or a kill gives -1, because exitCode() is read only after a normal exit.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

}  // namespace zintra::test
