// Runs the built znrun as a separate process and collects what it did.
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

namespace zintra::test {

struct ProcessResult {
    int exitCode = -1;
    bool finished = false;  // false: it was still running at the time limit and was killed
    QByteArray out;
    QByteArray err;
    qint64 milliseconds = 0;
};

QString znrunPath();
// Writes bytes to the file name in dir and returns its path (a failed write fails the test).
QString writeFile(const QTemporaryDir& dir, const char* name, const QByteArray& bytes);
// An environment without a display: console mode is what znrun must choose by itself.
QProcessEnvironment environmentWithoutDisplay();
// childSetup, when given, runs in the child just before znrun starts (resource limits, signal
// dispositions).
ProcessResult runZnrun(const QStringList& arguments, const QByteArray& input = {},
                       const QProcessEnvironment& environment = environmentWithoutDisplay(),
                       int timeLimitMs = 20000, const std::function<void()>& childSetup = {});

}  // namespace zintra::test
