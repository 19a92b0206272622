// znrun's command line and the choices made before anything runs: console mode and the
// screenshot.
#pragma once

#include <string>

namespace zintra {

struct CommandLine {
    // What the command line asks for: a run, or an answer printed without starting anything.
    enum class Request { Run, Help, Version, BadOption };
    Request request = Request::Run;
    std::string badOption;  // the option not understood
    bool consoleMode = false;
    bool checkBounds = false;  // --check-bounds (a source run is always checked)
    bool noDisplay = false;  // console mode chosen because there is no display
    std::string screenshotPath;  // empty: none
    std::string appletPath;  // empty: show the command-line help
};

// znrun [--console] [--check-bounds] [--screenshot FILE.png] [--] APPLET, or znrun --help | -h | --version. The
// options come first; the rest of the command line, joined by single spaces, is the applet path,
// so that a path with spaces works unquoted as the whole command line did on the original
// platform. A word starting with '-' before the path is an option; "--" ends them.
CommandLine parseCommandLine(int argc, const char* const* argv, bool displayAvailable);

// For a request other than Run: prints the usage (standard output for help, standard error with
// the bad option) or the version, and returns the exit code: 0, or 2 for a bad option.
int answerRequest(const CommandLine& line);

// Whether the path names a source (it ends in ".zn") that znrun compiles in memory.
bool isSourcePath(const std::string& path);

// A display exists when Qt is told which platform to use or an X or Wayland display is set.
bool displayAvailable();

}  // namespace zintra
