// The recording host and the harness of the engine tests.
#include "tests/runtime/engine/engine_harness.h"

#include <gtest/gtest.h>

#include "platform/code_page.h"
#include "runtime/engine/conversions.h"

namespace zintra::test {

void RecordingHost::runtimeError(std::optional<std::string_view> message) {
    errors.emplace_back(message ? std::string(*message) : "<no message>");
}

void RecordingHost::fatalAlert(std::string_view message) {
    fatalAlerts.emplace_back(message);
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
    return "?";
}

RunOutcome Harness::run(const AppletAssembler& applet, std::size_t valuePoolLimit) {
    return runBytes(applet.bytes(), valuePoolLimit);
}

RunOutcome Harness::runBytes(const std::vector<std::uint8_t>& bytes, std::size_t valuePoolLimit) {
    machine = std::make_unique<Machine>(host, handlers, valuePoolLimit);
    const LoadResult loaded = machine->load(bytes);
    EXPECT_EQ(loaded, LoadResult::Loaded);
    return machine->run();
}

std::string Harness::global(std::size_t cell) const {
    return describe(machine->globals()[cell]);
}

std::string Harness::error() const {
    EXPECT_LE(host.errors.size(), 1u) << "more than one runtime error";
    return host.errors.empty() ? "" : host.errors.front();
}

}  // namespace zintra::test
