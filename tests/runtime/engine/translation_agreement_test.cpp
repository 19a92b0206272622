// The programs in tests/fixtures/programs, compiled and run twice, translated into register
// operations and with every instruction alone: each run must end as the program's .out file says
// (outcome, errors, every global cell). A program names in "// reaches:" lines the register
// operations its code must translate to (Kind, or Kind*N for at least N of them), so that it
// keeps exercising what it was written for; one with a "// stays fast" line must never leave
// the fast cases of its register operations, which shows that the translation found the real
// stack heights.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "compiler/applet_writer.h"
#include "compiler/compiler.h"
#include "platform/code_page.h"
#include "runtime/engine/decoded_code.h"
#include "tests/runtime/engine/engine_harness.h"

namespace zintra::test {
namespace {

const std::filesystem::path kFolder =
    std::filesystem::path(ZINTRA_SOURCE_DIR) / "tests" / "fixtures" / "programs";

// The register operations a program may name.
const std::map<std::string, DecodedKind> kTranslatedKinds = {
    {"Arith", DecodedKind::Arith},
    {"ArithStore", DecodedKind::ArithStore},
    {"Compare", DecodedKind::Compare},
    {"CompareBranch", DecodedKind::CompareBranch},
    {"Move", DecodedKind::Move},
    {"Step", DecodedKind::Step},
    {"IndexLoad", DecodedKind::IndexLoad},
    {"IndexStore", DecodedKind::IndexStore},
    {"Return", DecodedKind::Return},
    {"CallLink", DecodedKind::CallLink},
    {"AppendLiteral", DecodedKind::AppendLiteral},
    {"AppendInt", DecodedKind::AppendInt},
};

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string outcomeName(RunOutcome outcome) {
    switch (outcome) {
        case RunOutcome::Halted:
            return "halted";
        case RunOutcome::Stopped:
            return "stopped";
        case RunOutcome::RuntimeError:
            return "runtime error";
        case RunOutcome::OutOfMemory:
            return "out of memory";
        case RunOutcome::NotLoaded:
            return "not loaded";
    }
    return "?";
}

struct RunResult {
    std::string ending;              // as the .out file writes it
    std::vector<DecodedOp> decoded;  // the code as the run decoded it
    std::uint64_t fallbacks = 0;
};

RunResult runApplet(const std::vector<std::uint8_t>& bytes, bool translated) {
    RecordingHost host;
    const HandlerTable handlers = makeEngineHandlerTable();
    Machine machine(host, handlers, 0);
    machine.setTranslation(translated);
    EXPECT_EQ(machine.load(bytes), LoadResult::Loaded);
    std::string ending = "outcome " + outcomeName(machine.run()) + "\n";
    for (const std::string& message : host.messages)
        ending += "message " + message + "\n";
    for (const Value& cell : machine.globals())
        ending += "global " + describe(cell) + "\n";
    return {ending,
            decodeCode(machine.applet().code(), machine.applet().floatTable(), machine.globals(),
                       translated)
                .ops,
            machine.fallbacks()};
}

// The kinds the "// reaches:" lines name, with the least count of each.
std::vector<std::pair<DecodedKind, long>> reachedKinds(const std::string& source) {
    std::vector<std::pair<DecodedKind, long>> kinds;
    std::istringstream lines(source);
    const std::string prefix = "// reaches:";
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(prefix, 0) != 0) continue;
        std::istringstream words(line.substr(prefix.size()));
        for (std::string word; words >> word;) {
            const std::size_t star = word.find('*');
            const std::string name = word.substr(0, star);
            const auto found = kTranslatedKinds.find(name);
            EXPECT_NE(found, kTranslatedKinds.end()) << "no register operation " << name;
            if (found == kTranslatedKinds.end()) continue;
            kinds.emplace_back(found->second,
                               star == std::string::npos ? 1 : std::stol(word.substr(star + 1)));
        }
    }
    return kinds;
}

bool hasLine(const std::string& source, const std::string& wanted) {
    std::istringstream lines(source);
    for (std::string line; std::getline(lines, line);)
        if (line == wanted) return true;
    return false;
}

std::vector<std::string> programNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(kFolder))
        if (entry.path().extension() == ".zn") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ProgramFixture : public ::testing::TestWithParam<std::string> {};

TEST_P(ProgramFixture, TranslatedAndPlainRunsEndAsExpected) {
    const std::string source = readText(kFolder / (GetParam() + ".zn"));
    const std::string expected = readText(kFolder / (GetParam() + ".out"));
    ASSERT_FALSE(expected.empty()) << "no " << GetParam() << ".out";
    Compiler compiler;
    ASSERT_EQ(compiler.compileText(utf8ToUtf16(source), GetParam() + ".zn"), CompileStatus::Success)
        << compiler.errorText();
    const std::vector<std::uint8_t> bytes = encodeApplet(compiler.tables(), SystemTime{});

    const RunResult plain = runApplet(bytes, false);
    EXPECT_TRUE(std::all_of(plain.decoded.begin(), plain.decoded.end(),
                            [](const DecodedOp& d) { return d.kind <= DecodedKind::End; }));
    EXPECT_EQ(plain.ending, expected) << "instructions one by one";

    const RunResult translated = runApplet(bytes, true);
    EXPECT_EQ(translated.ending, expected) << "translated into register operations";
    for (const auto& [kind, least] : reachedKinds(source))
        EXPECT_GE(std::count_if(translated.decoded.begin(), translated.decoded.end(),
                                [&](const DecodedOp& d) { return d.kind == kind; }),
                  least)
            << "the program no longer reaches the register operation " << static_cast<int>(kind);
    if (hasLine(source, "// stays fast")) {
        EXPECT_EQ(translated.fallbacks, 0u) << "a register operation left its fast case";
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramFixture, ::testing::ValuesIn(programNames()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                             return param.param;
                         });

}  // namespace
}  // namespace zintra::test
