// Starting the runtime detached.
#include "compiler_ui/runtime_launcher.h"

#include <QProcess>

namespace zintra {

bool RuntimeLauncher::operator()(const QString& appletPath) const {
    return QProcess::startDetached(program, leadingArguments + QStringList{appletPath});
}

}  // namespace zintra
