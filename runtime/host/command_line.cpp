// Command-line parsing and the start-up environment.
#include "runtime/host/command_line.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace zintra {

namespace {

// Printed to standard output for help, and after the bad-option message on standard error.
constexpr const char* kUsage =
    "usage: znrun [--console] [--check-bounds] [--screenshot FILE.png] [--] APPLET.app\n"
    "       znrun [--console] [--screenshot FILE.png] [--] FILE.zn\n"
    "       znrun --help | --version\n"
    "\n"
    "  --console      run without a window: the console on standard output, alerts and\n"
    "                 prompts on standard error, answers and keys from standard input\n"
    "  --check-bounds stop at an index outside its array (needs APPLET.app.lines,\n"
    "                 which zncomp --build writes)\n"
    "  --screenshot   save the drawing surface as a PNG file when the applet ends\n"
    "  FILE.zn        is compiled in memory (nothing is written) and run, bounds checked\n"
    "\n"
    "Exit codes (console mode): 0 normal end, 1 a file that cannot be run or compiled,\n"
    "2 after a runtime error or bad command line.\n";

// A variable set to an empty string counts as unset.
bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

}  // namespace

// The first word that is not an option ends option parsing. For example, "znrun --console my
// file.app" gives consoleMode and the appletPath "my file.app".
CommandLine parseCommandLine(int argc, const char* const* argv, bool display) {
    CommandLine line;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            line.request = CommandLine::Request::Help;
            return line;
        } else if (arg == "--version") {
            line.request = CommandLine::Request::Version;
            return line;
        } else if (arg == "--console") {
            line.consoleMode = true;
        } else if (arg == "--check-bounds") {
            line.checkBounds = true;
        } else if (arg == "--screenshot" && i + 1 < argc) {
            line.screenshotPath = argv[++i];
        } else if (arg == "--") {
            ++i;
            break;
        } else if (arg.size() > 1 && arg[0] == '-') {
            line.request = CommandLine::Request::BadOption;
            line.badOption = arg;
            return line;
        } else {
            break;
        }
    }
    // Every remaining word joins the path, including words that start with '-' after the first
    // path word.
    for (; i < argc; ++i) {
        if (!line.appletPath.empty()) line.appletPath += ' ';
        line.appletPath += argv[i];
    }
    // With no display, console mode is forced, and noDisplay records that it was not asked for.
    if (!display && !line.consoleMode) {
        line.consoleMode = true;
        line.noDisplay = true;
    }
    return line;
}

int answerRequest(const CommandLine& line) {
    switch (line.request) {
        case CommandLine::Request::Help:
            std::fputs(kUsage, stdout);
            return 0;
        case CommandLine::Request::Version:
            std::printf("znrun %s\n", ZINTRA_VERSION);
            return 0;
        case CommandLine::Request::BadOption:
        case CommandLine::Request::Run:
            break;
    }
    // The message is followed by the usage, both on standard error, and the exit code is 2.
    std::fprintf(stderr, "znrun: unknown option %s\n%s", line.badOption.c_str(), kUsage);
    return 2;
}

bool isSourcePath(const std::string& path) {
    // The length test makes ".zn" alone not a source, while "a.zn" is one.
    return path.size() > 3 && path.ends_with(".zn");
}

bool displayAvailable() {
    // Any one of the three variables, if non-empty, counts as a display.
    return isSet("QT_QPA_PLATFORM") || isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
}

}  // namespace zintra
