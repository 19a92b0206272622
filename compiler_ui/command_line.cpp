// zncomp's command line.
#include "compiler_ui/command_line.h"

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iostream>

#include "compiler/applet_writer.h"
#include "compiler/compiler.h"
#include "compiler/disassembler.h"
#include "compiler/error_report.h"
#include "compiler_ui/program_paths.h"
#include "platform/code_page.h"
#include "platform/regular_file.h"

// This is the process environment, passed on unchanged to the spawned runtime.
extern char** environ;

namespace zintra {
namespace {

constexpr const char* kUsage =
    "usage: zncomp [FILE.zn]          (the compiler dialog)\n"
    "       zncomp --check FILE.zn\n"
    "       zncomp --build FILE.zn [-o OUT.app]\n"
    "       zncomp --run FILE.zn\n"
    "       zncomp --disasm FILE.app\n"
    "       zncomp --help | --version\n"
    "\n"
    "  --check   compile, write nothing\n"
    "  --build   compile and write the applet (default: FILE up to its first point, then .app)\n"
    "  --run     build, then run the applet with znrun and pass on its exit code\n"
    "  --disasm  list an applet's header, code, floats, strings and globals\n"
    "\n"
    "Exit codes: 0 done, 1 compile or file error, 2 bad command line.\n";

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
            err << outputPath << ": " << compiler.writeMessage() << "\n";
            return 1;
        // Only this case falls through, so compiler.error() is dereferenced only after a failed
        // compile.
        case CompileStatus::CompileFailed:
            break;
    }
    err << commandLineReport(*compiler.error());
    return 1;
}

// Starts znrun on the applet and waits for it; its exit code becomes ours.
int runApplet(const std::string& appletPath, std::ostream& err) {
    const std::string program = runtimeProgram();
    std::vector<char*> argv = {const_cast<char*>(program.c_str()),
                               const_cast<char*>(appletPath.c_str()), nullptr};
    pid_t pid = 0;
    // A bare program name is searched for on PATH by posix_spawnp. A name containing a slash is
    // taken as a path by posix_spawn.
    const int started =
        program.find('/') == std::string::npos
            ? posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ)
            : posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (started != 0) {
        err << "zncomp: cannot start " << program << "\n";
        return 1;
    }
    int status = 0;
    // A wait interrupted by a signal is retried. Any other waitpid failure gives exit code 1.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return 1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // Death by a signal follows the shell convention: signal 9 gives 137. Any other outcome gives
    // 1.
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 1;
}

// An applet is never larger than its header and four sections of the largest size.
constexpr std::size_t kMaxAppletBytes = kHeaderSize + 4 * std::size_t{kMaxSectionBytes};

int disassemble(const std::string& path, std::ostream& out, std::ostream& err) {
    std::string bytes;
    const char* failure = nullptr;
    // The read is capped at the largest possible applet size, so an oversized file is refused
    // before parsing.
    switch (readRegularFile(path, kMaxAppletBytes, bytes)) {
        case FileRead::Ok:
            break;
        case FileRead::CannotOpen:
            failure = "cannot open the file";
            break;
        case FileRead::Folder:
        case FileRead::NotRegular:
            failure = "not a regular file";
            break;
        case FileRead::TooLarge:
            failure = "too large to be an applet";
            break;
        case FileRead::CannotRead:
            failure = "cannot read the file";
            break;
    }
    if (failure) {
        err << path << ": " << failure << "\n";
        return 1;
    }
    std::string problem;
    // readAppletImage reports a malformed applet only through a non-empty problem string.
    const AppletImage applet = readAppletImage(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), problem);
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
    // With no arguments, the usage text goes to out with exit code 0.
    if (args.empty()) return usage(out, 0);
    const std::string& command = args[0];
    // --help and --version are honoured only when they stand alone, and they run before the code
    // page check, so they work even where that check fails.
    if ((command == "--help" || command == "-h") && args.size() == 1) return usage(out, 0);
    if (command == "--version" && args.size() == 1) {
        out << "zncomp " << ZINTRA_VERSION << "\n";
        return 0;
    }
    // Every command that reads or writes files waits for the code page check.
    if (const std::string problem = codePageProblem(); !problem.empty()) {
        err << "zncomp: " << problem << "\n";
        return 1;
    }
    if (command == "--disasm" && args.size() == 2) return disassemble(args[1], out, err);

    // One Compiler is made per invocation, so report reads the messages of the compile it just
    // ran.
    Compiler compiler;
    if (command == "--check" && args.size() == 2)
        return report(compiler, compiler.compile(args[1]), args[1], {}, err);
    // --build takes exactly the source, or the source followed by "-o" and an output path. "-o" in
    // any other position is rejected.
    if (command == "--build" && (args.size() == 2 || (args.size() == 4 && args[2] == "-o"))) {
        const std::string output = args.size() == 4 ? args[3] : appletPathFor(args[1]);
        return report(compiler, compiler.build(args[1], output), args[1], output, err);
    }
    if (command == "--run" && args.size() == 2) {
        const std::string output = appletPathFor(args[1]);
        // --run always builds to the default applet path and starts the runtime only when report
        // returned 0.
        const int failed = report(compiler, compiler.build(args[1], output), args[1], output, err);
        return failed ? failed : runApplet(output, err);
    }
    // Any other command or argument count writes the usage to err and exits with 2.
    return usage(err, 2);
}

}  // namespace zintra
