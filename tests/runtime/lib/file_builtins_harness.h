// What the file built-in tests share: calls of built-ins made as a compiled applet makes them,
// run on a real machine with every window-free library bound and a host that records what the
// handlers ask of it; and a temporary folder that is the device root of applet paths.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "runtime/engine/machine.h"
#include "tests/support/recording_host.h"

namespace zintra::test {

// The null string, which no literal can make: the tests' table binds the vacant row to a handler
// that leaves it, and the call pushes it with that row.
struct NullText {};
using Arg = std::variant<std::int32_t, std::u16string, NullText>;

struct Call {
    std::string_view builtin;
    std::vector<Arg> args;
};

struct CallsRun {
    RecordingHost host;
    RunOutcome outcome = RunOutcome::NotLoaded;
    // One per call, as describe() writes it; calls after a stop leave "not reached".
    std::vector<std::string> results;
};

// Runs the calls in one applet, in order, each result kept in a global cell of its own.
CallsRun runCalls(const std::vector<Call>& calls, std::size_t valuePoolLimit = 0);

// One call that must run cleanly (no error, no alert, a normal end): its result.
std::string call(std::string_view builtin, const std::vector<Arg>& args);

// A fresh temporary folder made the device root (ZINTRA_ROOT), so that applet paths such as
// "\a.txt" land in it.
class FileFolderTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The file on disk that an applet path names.
    std::filesystem::path at(std::string_view appletPath) const;
    void writeBytes(std::string_view appletPath, const std::vector<std::uint8_t>& bytes) const;
    std::vector<std::uint8_t> readBytes(std::string_view appletPath) const;
    bool exists(std::string_view appletPath) const;

    std::filesystem::path m_root;
};

std::vector<std::uint8_t> bytesOfText(std::string_view text);

}  // namespace zintra::test
