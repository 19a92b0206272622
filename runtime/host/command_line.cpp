// Command-line parsing and the start-up environment.
#include "runtime/host/command_line.h"

#include <cstdlib>
#include <string_view>

#include <QtGlobal>

#include "platform/debug_output.h"

namespace zintra {

namespace {

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

void qtMessageToDebugOutput(QtMsgType, const QMessageLogContext&, const QString& message) {
    debugOutput((message + QLatin1Char('\n')).toStdString());
}

}  // namespace

CommandLine parseCommandLine(int argc, const char* const* argv, bool display) {
    CommandLine line;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--console") {
            line.consoleMode = true;
        } else if (arg == "--screenshot" && i + 1 < argc) {
            line.screenshotPath = QString::fromLocal8Bit(argv[++i]);
        } else if (arg == "--") {
            ++i;
            break;
        } else {
            break;
        }
    }
    for (; i < argc; ++i) {
        if (!line.appletPath.empty()) line.appletPath += ' ';
        line.appletPath += argv[i];
    }
    if (!display && !line.consoleMode) {
        line.consoleMode = true;
        line.noDisplay = true;
    }
    return line;
}

bool displayAvailable() {
    return isSet("QT_QPA_PLATFORM") || isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
}

void routeQtMessagesToDebugOutput() {
    qInstallMessageHandler(&qtMessageToDebugOutput);
}

}  // namespace zintra
