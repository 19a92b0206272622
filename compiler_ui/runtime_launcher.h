// LaunchRuntime: the runtime started on an applet as a process of its own, which the compiler
// neither waits for nor hears from again.
#pragma once

#include <QString>
#include <QStringList>

namespace zintra {

struct RuntimeLauncher {
    QString program;               // runtimeProgram() outside tests
    QStringList leadingArguments;  // before the applet path; none outside tests

    // False when the program could not be started; the dialog reports nothing either way.
    bool operator()(const QString& appletPath) const;
};

}  // namespace zintra
