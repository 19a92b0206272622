// zncomp: the compiler program. Only the command line for now; the dialog comes later.
#include <iostream>
#include <string>
#include <vector>

#include "compiler_ui/command_line.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return zintra::runCommandLine(args, std::cout, std::cerr);
}
