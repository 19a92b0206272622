// Scheduling a program through systemd-run or at.
#include "runtime/lib/scheduling.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern char** environ;

namespace zintra {

namespace {

bool isRealDate(const ScheduleTime& t) {
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.hour < 0 || t.hour > 23 || t.minute < 0 ||
        t.minute > 59)
        return false;
    std::tm check{};
    check.tm_year = t.year - 1900;
    check.tm_mon = t.month - 1;
    check.tm_mday = t.day;
    check.tm_hour = 12;
    check.tm_isdst = -1;
    ::timegm(&check);  // normalises 31 April into 1 May
    return check.tm_mon == t.month - 1 && check.tm_mday == t.day;
}

// Runs a scheduler and waits for its answer (it only registers the job and returns); input, when
// given, is written to its standard input. Output and diagnostics are not the applet's.
bool runScheduler(const std::vector<std::string>& command, const std::string& input) {
    // A socket pair rather than a pipe: a scheduler that exits before reading must not end the
    // runtime with SIGPIPE, and send can say so.
    int pipeEnds[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipeEnds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    std::vector<char*> argv;
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int error = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[0]);
    if (error == 0 && !input.empty()) {
        [[maybe_unused]] const ssize_t sent =
            ::send(pipeEnds[1], input.data(), input.size(), MSG_NOSIGNAL);
    }
    ::close(pipeEnds[1]);
    if (error != 0) return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool onPath(const char* name) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::string candidate = folders.substr(start, end - start) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// A word the shell reads back as exactly this text: at runs its job through a shell.
std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

}  // namespace

ScheduleTime scheduleTimeFrom(const std::tm& now, int month, int day, int hour, int minute) {
    return {now.tm_year + 1900, month, day, hour, minute, now.tm_sec};
}

std::string calendarText(const ScheduleTime& t) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return text;
}

std::string atTimeText(const ScheduleTime& t) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d.%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return text;
}

bool scheduleProgram(const std::string& program, const ScheduleTime& time) {
    if (!isRealDate(time)) return false;
    if (onPath("systemd-run"))
        return runScheduler({"systemd-run", "--user", "--quiet", "--collect",
                             "--on-calendar=" + calendarText(time), "--", program},
                            "");
    if (onPath("at"))
        return runScheduler({"at", "-t", atTimeText(time)}, shellQuoted(program) + "\n");
    return false;
}

}  // namespace zintra
