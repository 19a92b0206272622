// zncomp: the compiler program. A command compiles on the command line; no command (or only a
// source path) opens the compiler dialog.
#include <iostream>
#include <string>
#include <vector>

#include "compiler_ui/command_line.h"
#include "compiler_ui/dialog_start.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (zintra::opensDialog(args)) return zintra::openDialog(args, std::cout, std::cerr);
    return zintra::runCommandLine(args, std::cout, std::cerr);
}
