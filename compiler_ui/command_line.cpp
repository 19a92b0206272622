// zncomp's command line.
#include "compiler_ui/command_line.h"

#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <iostream>
#include <iterator>

#include "compiler/applet_writer.h"
#include "compiler/compiler.h"
#include "compiler/disassembler.h"
#include "compiler_ui/program_paths.h"

extern char** environ;

namespace zintra {
namespace {

constexpr const char* kUsage =
    "usage: zncomp [FILE.zn]          (the compiler dialog)\n"
    "       zncomp --check FILE.zn\n"
    "       zncomp --build FILE.zn [-o OUT.app]\n"
    "       zncomp --run FILE.zn\n"
    "       zncomp --disasm FILE.app\n";

// Prints why a compile or build did not succeed; 0 when it did.
int report(const Compiler& compiler, CompileStatus status, const std::string& path,
           const std::string& outputPath, std::ostream& err) {
    switch (status) {
        case CompileStatus::Success:
            return 0;
        case CompileStatus::LoadFailed:
            err << path << ": " << compiler.loadMessage() << "\n";
            return 1;
        case CompileStatus::WriteFailed:
            err << outputPath << ": cannot write the applet\n";
            return 1;
        case CompileStatus::CompileFailed:
            break;
    }
    const CompileError& e = *compiler.error();
    if (e.line == kNoLine)
        err << e.file << ": " << e.text() << "\n";
    else
        err << e.file << ":" << e.line << ": " << e.text() << "\n";
    return 1;
}

// Starts znrun on the applet and waits for it; its exit code becomes ours.
int runApplet(const std::string& appletPath, std::ostream& err) {
    const std::string program = runtimeProgram();
    std::vector<char*> argv = {const_cast<char*>(program.c_str()),
                               const_cast<char*>(appletPath.c_str()), nullptr};
    pid_t pid = 0;
    const int started =
        program.find('/') == std::string::npos
            ? posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ)
            : posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (started != 0) {
        err << "zncomp: cannot start " << program << "\n";
        return 1;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return 1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 1;
}

int disassemble(const std::string& path, std::ostream& out, std::ostream& err) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        err << path << ": cannot open the file\n";
        return 1;
    }
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                          std::istreambuf_iterator<char>());
    std::string problem;
    const AppletImage applet = readAppletImage(bytes, problem);
    if (!problem.empty()) {
        err << path << ": " << problem << "\n";
        return 1;
    }
    out << listApplet(applet);
    return 0;
}

}  // namespace

int usage(std::ostream& stream, int code) {
    stream << kUsage;
    return code;
}

int runCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) return usage(out, 0);
    const std::string& command = args[0];
    if (command == "--disasm" && args.size() == 2) return disassemble(args[1], out, err);

    Compiler compiler;
    if (command == "--check" && args.size() == 2)
        return report(compiler, compiler.compile(args[1]), args[1], {}, err);
    if (command == "--build" && (args.size() == 2 || (args.size() == 4 && args[2] == "-o"))) {
        const std::string output = args.size() == 4 ? args[3] : appletPathFor(args[1]);
        return report(compiler, compiler.build(args[1], output), args[1], output, err);
    }
    if (command == "--run" && args.size() == 2) {
        const std::string output = appletPathFor(args[1]);
        const int failed = report(compiler, compiler.build(args[1], output), args[1], output, err);
        return failed ? failed : runApplet(output, err);
    }
    return usage(err, 2);
}

}  // namespace zintra
