// exec, so that the window runtime is the same process: signals, the terminal, standard input
// and the exit code are simply its own.
#include "runtime/host/window_runtime_start.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace zintra {

namespace {

constexpr int kExitCannotStart = 1;

}  // namespace

int startWindowRuntime(char** argv) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path path =
        self.parent_path().parent_path() / "libexec" / "zintra" / "znrun-qt";
    if (!error) {
        ::execv(path.c_str(), argv);
        error.assign(errno, std::generic_category());
    }
    std::fprintf(stderr, "znrun: cannot start %s: %s\n", path.c_str(), error.message().c_str());
    return kExitCannotStart;
}

}  // namespace zintra
