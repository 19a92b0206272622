// The recording host of the tests.
#include "tests/support/recording_host.h"

#include <thread>

#include "platform/code_page.h"
#include "runtime/engine/conversions.h"

namespace zintra::test {

namespace {

// Only the constructor reads this value, so changing it affects only hosts made afterwards.
std::optional<std::uint32_t> g_seedForNewHosts;

}  // namespace

void RecordingHost::seedNewHosts(std::optional<std::uint32_t> seed) {
    g_seedForNewHosts = seed;
}

// The sound pointer is taken before the move, because output is empty afterwards and the object
// now belongs to Sounds.
RecordingHost::RecordingHost()
    : m_state(std::make_unique<LibraryState>()),
      m_queue(std::make_unique<EventQueue>()),
      m_events(std::make_unique<EventState>()) {
    auto output = std::make_unique<FakeSoundOutput>();
    sound = output.get();
    m_sounds = std::make_unique<Sounds>(std::move(output));
    if (g_seedForNewHosts) m_state->seedRandom(*g_seedForNewHosts);
}

// A missing message is recorded as "<no message>". The same text also goes to messages, which
// keeps errors and fatal alerts in one ordered list.
void RecordingHost::runtimeError(std::optional<std::string_view> message) {
    errors.emplace_back(message ? std::string(*message) : "<no message>");
    messages.push_back(errors.back());
}

void RecordingHost::fatalAlert(std::string_view message) {
    fatalAlerts.emplace_back(message);
    messages.emplace_back(message);
}

void RecordingHost::debugOutput(std::string_view text) {
    debugLines.emplace_back(text);
}

// f runs right away on the caller's thread. Once uiClosed is set, f is dropped and false is
// returned, while post drops its work without telling the caller.
bool RecordingHost::send(std::function<void()> f) {
    if (uiClosed) return false;
    f();
    return true;
}

void RecordingHost::post(std::function<void()> f) {
    if (!uiClosed) f();
}

void RecordingHost::alert(std::u16string_view text) {
    alerts.push_back(utf16ToUtf8(text));
}

// The caption and icon are ignored, so a notice is recorded exactly like an alert.
void RecordingHost::notice(std::u16string_view text, std::u16string_view, BoxIcon) {
    alerts.push_back(utf16ToUtf8(text));
}

void RecordingHost::noticeInFront(std::u16string_view text, std::u16string_view caption) {
    frontNotices.push_back(utf16ToUtf8(caption) + ": " + utf16ToUtf8(text));
}

// The prompt is recorded first. Scripted answers are then taken front first, and BoxAnswer::None
// comes back once they run out.
BoxAnswer RecordingHost::ask(std::u16string_view text, std::u16string_view, BoxStyle) {
    prompts.push_back(utf16ToUtf8(text));
    if (answers.empty()) return BoxAnswer::None;
    const BoxAnswer answer = answers.front();
    answers.pop_front();
    return answer;
}

// Scripted lines are taken front first, and an empty string comes back once they run out.
std::u16string RecordingHost::readLine(std::u16string_view prompt) {
    prompts.push_back(utf16ToUtf8(prompt));
    if (lines.empty()) return {};
    std::u16string line = std::move(lines.front());
    lines.pop_front();
    return line;
}

// Any timer with the same id is replaced, so each id appears at most once and its latest entry
// sits at the end. The result is always 1.
int RecordingHost::setTimer(int id, int milliseconds) {
    std::erase_if(timers, [id](const auto& t) { return t.first == id; });
    timers.emplace_back(id, milliseconds);
    return 1;
}

// The result is the number of entries removed: 0 when no timer had the id.
int RecordingHost::killTimer(int id) {
    return static_cast<int>(std::erase_if(timers, [id](const auto& t) { return t.first == id; }));
}

// The full duration is always slept, and a stop is never reported.
bool RecordingHost::sleepUnlessStopped(std::chrono::milliseconds duration) {
    std::this_thread::sleep_for(duration);
    return true;
}

// Return addresses and frame links are read through asInt. A tag outside the listed cases falls
// through to "unknown tag" followed by its number.
std::string describe(const Value& v) {
    switch (v.tag) {
        case Tag::Int:
            return "int " + std::to_string(asInt(v));
        case Tag::Char:
            return "char " + std::to_string(asChar(v));
        case Tag::Float:
            return "float " + floatToText(asFloat(v));
        case Tag::String:
            if (isNullString(v)) return "null string";
            return "string \"" + utf16ToUtf8(asText(v)) + "\"";
        case Tag::None:
            return "none";
        case Tag::ReturnAddress:
            return "return " + std::to_string(asInt(v));
        case Tag::FrameLink:
            return "link " + std::to_string(asInt(v));
    }
    return "unknown tag " + std::to_string(static_cast<int>(v.tag));
}

}  // namespace zintra::test
