// Handing zncomp over to the compiler dialog's program.
#include "compiler_ui/dialog_start.h"

#include <unistd.h>

#include <cstdlib>
#include <ostream>

#include "compiler_ui/command_line.h"
#include "compiler_ui/program_paths.h"
#include "platform/code_page.h"

namespace zintra {
namespace {

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// The same test the runtime makes: without any of these the toolkit could not open a window
// and would abort with a message of its own.
bool displayAvailable() {
    return isSet("QT_QPA_PLATFORM") || isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
}

}  // namespace

bool opensDialog(const std::vector<std::string>& args) {
    return args.empty() || (args.size() == 1 && !args[0].starts_with('-'));
}

int openDialog(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (!displayAvailable()) {
        if (const std::string problem = codePageProblem(); !problem.empty()) {
            err << "zncomp: " << problem << "\n";
            return 1;
        }
        err << "zncomp: no display for the compiler dialog\n";
        return args.empty() ? usage(out, 0) : usage(err, 2);
    }
    const std::string program = dialogProgram();
    if (program.empty()) {
        err << "zncomp: the compiler dialog (zncomp-dialog) is not installed beside zncomp\n";
        return 1;
    }
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    err << "zncomp: cannot start " << program << "\n";
    return 1;
}

}  // namespace zintra
