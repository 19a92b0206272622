// Starting znrun and waiting for it.
#include "tests/runtime/host/znrun_process.h"

#include <QElapsedTimer>
#include <QProcess>

namespace zintra::test {

QString znrunPath() {
    return QStringLiteral(ZINTRA_BINARY_DIR "/bin/znrun");
}

QProcessEnvironment environmentWithoutDisplay() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "ZINTRA_DEBUG"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

ProcessResult runZnrun(const QStringList& arguments, const QByteArray& input,
                       const QProcessEnvironment& environment, int timeLimitMs,
                       const std::function<void()>& childSetup) {
    QProcess process;
    process.setProcessEnvironment(environment);
    if (childSetup) process.setChildProcessModifier(childSetup);
    QElapsedTimer clock;
    clock.start();
    process.start(znrunPath(), arguments);
    ProcessResult result;
    if (!process.waitForStarted()) return result;
    process.write(input);
    process.closeWriteChannel();
    result.finished = process.waitForFinished(timeLimitMs);
    if (!result.finished) {
        process.kill();
        process.waitForFinished();
    }
    result.milliseconds = clock.elapsed();
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

}  // namespace zintra::test
