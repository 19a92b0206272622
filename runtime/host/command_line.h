// znrun's command line and the choices made before the application object exists: console
// mode, the screenshot, and where Qt's own diagnostics go.
#pragma once

#include <string>

#include <QString>

namespace zintra {

struct CommandLine {
    bool consoleMode = false;
    bool noDisplay = false;  // console mode chosen because there is no display
    QString screenshotPath;
    std::string appletPath;  // empty: show the command-line help
};

// znrun [--console] [--screenshot FILE.png] [--] APPLET. The options come first; the rest of
// the command line, joined by single spaces, is the applet path, so that a path with spaces
// works unquoted as the whole command line did on the original platform.
CommandLine parseCommandLine(int argc, const char* const* argv, bool displayAvailable);

// A display exists when Qt is told which platform to use or an X or Wayland display is set.
bool displayAvailable();

// Standard error belongs to the applet: Qt's messages go to the debug output, which shows them
// only when ZINTRA_DEBUG is set.
void routeQtMessagesToDebugOutput();

}  // namespace zintra
