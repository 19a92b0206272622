// Paths relative to the running program.
#include "compiler_ui/program_paths.h"

#include <unistd.h>

#include <filesystem>

namespace zintra {
namespace {

// Empty unless the file exists and this process may execute it; when the folder is empty, the path
// is the bare name, relative to the current folder.
std::string executableBeside(const std::string& name) {
    const std::filesystem::path beside = std::filesystem::path(runningProgramFolder()) / name;
    return ::access(beside.c_str(), X_OK) == 0 ? beside.string() : std::string();
}

}  // namespace

std::string runningProgramFolder() {
    std::error_code error;
    // Linux's link to the running executable; on any failure the folder is empty.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.parent_path().string();
}

std::string runtimeProgram() {
    const std::string beside = executableBeside("znrun");
    return beside.empty() ? "znrun" : beside;
}

std::string dialogProgram() {
    return executableBeside("zncomp-dialog");
}

std::string compilerProgram() {
    const std::string beside = executableBeside("zncomp");
    return beside.empty() ? "zncomp" : beside;
}

// lexically_normal folds the '..' without touching the disk:
// /usr/bin/../share/doc/zintra/html/index.html becomes /usr/share/doc/zintra/html/index.html.
std::vector<std::string> userGuideCandidates() {
    const std::filesystem::path folder = runningProgramFolder();
    return {(folder / "../share/doc/zintra/html/index.html").lexically_normal().string(),
            (folder / "../docs/html/index.html").lexically_normal().string()};
}

}  // namespace zintra
