// The system, sound and shell built-ins.
#include "runtime/lib/system.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>

#include "platform/code_page.h"
#include "platform/path_mapping.h"
#include "platform/process_start.h"
#include "runtime/engine/machine.h"
#include "runtime/lib/host.h"
#include "runtime/lib/scheduling.h"
#include "runtime/lib/sound.h"

namespace zintra {

namespace {

// exec's buffers on the platform hold 10, 256 and 1024 characters with the terminator.
constexpr std::size_t kVerbLimit = 9;
constexpr std::size_t kFileLimit = 255;
constexpr std::size_t kParametersLimit = 1023;

// Keeps at most limit leading characters, so a 300-character file name becomes its first 255 and a
// shorter text comes back whole.
std::u16string_view cut(std::u16string_view text, std::size_t limit) {
    return text.substr(0, std::min(text.size(), limit));
}

// True only for a regular file that this process may execute: a directory with its execute bit
// fails S_ISREG, and a missing path already fails stat.
bool isExecutableFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

bool isUrl(std::u16string_view text) {
    const std::size_t colon = text.find(u':');
    if (colon == std::u16string_view::npos || colon < 2) return false;
    for (std::size_t i = 0; i < colon; ++i) {
        const char16_t c = text[i];
        const bool schemeCharacter =
            (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
            (i > 0 && ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.'));
        if (!schemeCharacter) return false;
    }
    return true;
}

// Folds only ASCII A..Z, by adding 32 to reach a..z. Every other character must match exactly, and
// texts of unequal length never match.
bool equalsIgnoringCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? c + 32 : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

void quitHandler(Machine& machine) {
    Host::of(machine).requestClose();
    // The close is handled on the UI thread; the applet must not run on meanwhile.
    machine.stop();
    machine.setResultNone();
}

void sleepHandler(Machine& machine) {
    const std::int32_t milliseconds = machine.popInt();
    // Zero or negative milliseconds skip the wait altogether.
    if (milliseconds > 0)
        Host::of(machine).sleepUnlessStopped(std::chrono::milliseconds(milliseconds));
    machine.setResultNone();
}

void beepHandler(Machine& machine) {
    const std::int32_t kind = machine.popInt();
    Host::of(machine).sounds().playEvent(beepEventName(kind));
    machine.setResultNone();
}

void waveHandler(Machine& machine) {
    // The flags are on top of the stack. When they are not an int, nothing is popped and the
    // result is 0.
    if (machine.topTag() != Tag::Int) {
        machine.runtimeError("int wave(string filename,int flagsound) has bad arguments");
        machine.setResultInt(0);
        return;
    }
    const std::int32_t flags = machine.popInt();
    const OwnedString file = machine.popString();
    // A null file name is an error in every mode, Stop included, even though Stop plays no file.
    if (file.isNull()) {
        machine.runtimeError("Bad Argument [int wave(string filename,int flagsound)]");
        machine.setResultInt(0);
        return;
    }
    const WaveMode mode = waveModeOf(flags);
    // Only a playing mode maps the applet's name to a path; Stop passes an empty one.
    const std::string path = mode == WaveMode::Stop ? std::string() : mapPath(file.view());
    // Since keepWaiting is the machine's isRunning, the wait of PlayAndWait and PlayIfQuiet ends
    // as soon as the machine stops running.
    machine.setResultInt(
        Host::of(machine).sounds().wave(path, mode, [&machine] { return machine.isRunning(); }));
}

// Milliseconds of a clock that never goes back, wrapping as the platform's 32-bit counter.
void ticksHandler(Machine& machine) {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    // Keeps the low 32 bits, then reads them as signed: 4294967296 ms gives 0, and 2147483648 ms
    // gives -2147483648.
    machine.setResultInt(static_cast<std::int32_t>(static_cast<std::uint32_t>(milliseconds)));
}

void execHandler(Machine& machine) {
    const OwnedString parameters = machine.popString();
    const OwnedString file = machine.popString();
    const OwnedString verb = machine.popString();
    const std::u16string_view fileText = cut(file.view(), kFileLimit);
    // A URL is passed on as UTF-8 unchanged; any other name is mapped as a path.
    const std::string mappedFile = isUrl(fileText) ? utf16ToUtf8(fileText) : mapPath(fileText);
    bool started = false;
    // An empty verb counts as open, as execActionFor decides.
    switch (execActionFor(cut(verb.view(), kVerbLimit), mappedFile)) {
        case ExecAction::StartProgram:
            // The parameters are cut to 1023 characters before they are split. The result is 1
            // only when startDetached reports that the program started.
            started = startDetached(
                mappedFile, splitWords(utf16ToUtf8(cut(parameters.view(), kParametersLimit))));
            break;
        case ExecAction::OpenWithDesktop:
            // A URL or any other existing file goes to xdg-open, which hands it to the desktop's
            // handler.
            started = startDetached("xdg-open", {mappedFile});
            break;
        case ExecAction::Refuse:
            break;
    }
    machine.setResultInt(started ? 1 : 0);
}

void runapptimeHandler(Machine& machine) {
    // The arguments pop in reverse order: minute was pushed last and program first.
    const std::int32_t minute = machine.popInt();
    const std::int32_t hour = machine.popInt();
    const std::int32_t day = machine.popInt();
    const std::int32_t month = machine.popInt();
    const OwnedString program = machine.popString();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    const ScheduleTime when = scheduleTimeFrom(local, month, day, hour, minute);
    machine.setResultInt(scheduleProgram(mapPath(program.view()), when) ? 1 : 0);
}

void shortcutHandler(Machine& machine) {
    const OwnedString target = machine.popString();
    const OwnedString link = machine.popString();
    // A null link name gives 0 without touching the disk; a null target is still mapped and passed
    // on.
    if (link.isNull()) {
        machine.setResultInt(0);
        return;
    }
    const std::string linkPath = mapPath(link.view());
    const std::string targetPath = mapPath(target.view());
    // The result is 0 whenever symlink fails, for example when a file already exists at the link
    // path.
    machine.setResultInt(::symlink(targetPath.c_str(), linkPath.c_str()) == 0 ? 1 : 0);
}

void debugoutHandler(Machine& machine) {
    const OwnedString text = machine.popString();
    Host::of(machine).debugOutput(utf16ToUtf8(text.view()));
    machine.setResultNone();
}

void cursorwaitHandler(Machine& machine) {
    const std::int32_t on = machine.popInt();
    // Any nonzero int turns the wait cursor on.
    Host::of(machine).setWaitCursor(on != 0);
    machine.setResultNone();
}

}  // namespace

ExecAction execActionFor(std::u16string_view verb, const std::string& mappedFile) {
    // Only an empty verb, or one equal to "open" in any ASCII case, goes on; every other verb is
    // refused.
    if (!verb.empty() && !equalsIgnoringCase(verb, u"open")) return ExecAction::Refuse;
    if (mappedFile.empty()) return ExecAction::Refuse;
    // An executable file is started rather than opened. The URL test comes before stat because a
    // URL names no file that stat could find.
    if (isExecutableFile(mappedFile)) return ExecAction::StartProgram;
    if (isUrl(utf8ToUtf16(mappedFile))) return ExecAction::OpenWithDesktop;
    struct stat info {};
    // Any other existing path, directories included, opens with the desktop; a missing one is
    // refused.
    return ::stat(mappedFile.c_str(), &info) == 0 ? ExecAction::OpenWithDesktop
                                                  : ExecAction::Refuse;
}

void registerSystemBuiltins(HandlerTable& table) {
    bindHandlers(table, {{builtinIndex("quit"), &quitHandler},
                         {builtinIndex("sleep"), &sleepHandler},
                         {builtinIndex("beep"), &beepHandler},
                         {builtinIndex("wave"), &waveHandler},
                         {builtinIndex("ticks"), &ticksHandler},
                         {builtinIndex("exec"), &execHandler},
                         {builtinIndex("runapptime"), &runapptimeHandler},
                         {builtinIndex("shortcut"), &shortcutHandler},
                         {builtinIndex("debugout"), &debugoutHandler},
                         {builtinIndex("cursorwait"), &cursorwaitHandler}});
}

}  // namespace zintra
