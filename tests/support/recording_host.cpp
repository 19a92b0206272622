// The recording host of the tests.
#include "tests/support/recording_host.h"

#include "platform/code_page.h"
#include "runtime/engine/conversions.h"

namespace zintra::test {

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
