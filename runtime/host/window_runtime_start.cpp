// exec, so that the window runtime is the same process: signals, the terminal, standard input
// and the exit code are simply its own.
#include "runtime/host/window_runtime_start.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace zintra {

namespace {

constexpr int kExitCannotStart = 1;

std::filesystem::path windowRuntimePath() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return self.parent_path().parent_path() / "libexec" / "zintra" / "znrun-qt";
}

}  // namespace

int startWindowRuntime(char** argv) {
    const std::filesystem::path path = windowRuntimePath();
    if (!path.empty()) ::execv(path.c_str(), argv);
    std::fprintf(stderr, "znrun: cannot start %s: %s\n", path.empty() ? "znrun-qt" : path.c_str(),
                 std::strerror(errno));
    return kExitCannotStart;
}

}  // namespace zintra
