// The programs in tests/fixtures/programs, compiled and run twice, with the fused runs and with
// every instruction alone: each run must end as the program's .out file says (outcome, errors,
// every global cell). A program names in "// reaches:" lines the fused runs its code must decode
// to (Kind, or Kind*N for at least N of them), so that it keeps exercising what it was written
// for.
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

// The folder is located from ZINTRA_SOURCE_DIR, so the .zn and .out files are read where they sit
// in the source tree.
const std::filesystem::path kFolder =
    std::filesystem::path(ZINTRA_SOURCE_DIR) / "tests" / "fixtures" / "programs";

// The fused kinds a program may name.
const std::map<std::string, DecodedKind> kFusedKinds = {
    {"SetLPop", DecodedKind::SetLPop},
    {"SetGPop", DecodedKind::SetGPop},
    {"StepLPop", DecodedKind::StepLPop},
    {"StepGPop", DecodedKind::StepGPop},
    {"CompareLJump", DecodedKind::CompareLJump},
    {"CompareGJump", DecodedKind::CompareGJump},
    {"ArithL", DecodedKind::ArithL},
    {"ArithConst", DecodedKind::ArithConst},
    {"GetLGetL", DecodedKind::GetLGetL},
    {"ArrayGetG", DecodedKind::ArrayGetG},
    {"ArraySetGPop", DecodedKind::ArraySetGPop},
    {"GetLArithConst", DecodedKind::GetLArithConst},
    {"GetLGetLArith", DecodedKind::GetLGetLArith},
    {"GetLConst", DecodedKind::GetLConst},
    {"GetLIndexedG", DecodedKind::GetLIndexedG},
    {"SwapIndexedSetGPop", DecodedKind::SwapIndexedSetGPop},
    {"UnLinkRet", DecodedKind::UnLinkRet},
    {"ArithFloatConst", DecodedKind::ArithFloatConst},
    {"GetLArithFloat", DecodedKind::GetLArithFloat},
    {"CompareLFloatJump", DecodedKind::CompareLFloatJump},
    {"CallLink", DecodedKind::CallLink},
    {"GetLSetRet", DecodedKind::GetLSetRet},
    {"AppendLiteral", DecodedKind::AppendLiteral},
    {"AppendInt", DecodedKind::AppendInt},
    {"ArithSetLPop", DecodedKind::ArithSetLPop},
    {"GetLArithConstSetLPop", DecodedKind::GetLArithConstSetLPop},
    {"GetLGetLArithSetLPop", DecodedKind::GetLGetLArithSetLPop},
    {"ArithFloatConstSetLPop", DecodedKind::ArithFloatConstSetLPop},
    {"StepLCompareJump", DecodedKind::StepLCompareJump},
    {"GetLArithFloatArith", DecodedKind::GetLArithFloatArith},
    {"GetLConstIndexedSetG", DecodedKind::GetLConstIndexedSetG},
    {"ArithConstArithSetLPop", DecodedKind::ArithConstArithSetLPop},
    {"GetLGetLGetLArith", DecodedKind::GetLGetLGetLArith},
    {"GetLIndexedGJumpZero", DecodedKind::GetLIndexedGJumpZero},
    {"ArithReturn", DecodedKind::ArithReturn},
    {"GetLReturn", DecodedKind::GetLReturn},
};

// The file is read whole and in binary mode, so its line endings reach the comparison unchanged. A
// file that cannot be opened yields "", which the caller checks for in the .out case.
std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// These strings are the words used on the "outcome" line of a .out file. "?" is returned only for
// a value outside the listed enumerators.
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
};

// Each call makes its own host, handler table and machine, so the plain and fused runs share no
// state. The ending string is built in the .out file's format: one outcome line, one line per host
// message, then one line per global cell in order. The code is then decoded again with the same
// fused flag, which tells the caller which run kinds it holds.
RunResult runApplet(const std::vector<std::uint8_t>& bytes, bool fused) {
    RecordingHost host;
    const HandlerTable handlers = makeEngineHandlerTable();
    // A pool limit of 0 means no limit, as in the harness.
    Machine machine(host, handlers, 0);
    machine.setFusedRuns(fused);
    EXPECT_EQ(machine.load(bytes), LoadResult::Loaded);
    std::string ending = "outcome " + outcomeName(machine.run()) + "\n";
    for (const std::string& message : host.messages)
        ending += "message " + message + "\n";
    for (const Value& cell : machine.globals())
        ending += "global " + describe(cell) + "\n";
    return {ending, decodeCode(machine.applet().code(), machine.applet().floatTable(), fused)};
}

// The kinds the "// reaches:" lines name, with the least count of each.
std::vector<std::pair<DecodedKind, long>> reachedKinds(const std::string& source) {
    // Every "// reaches:" line found at the start of a line adds its words to the list. For
    // example, "// reaches: ArithL*3 GetLReturn" gives (ArithL, 3) and (GetLReturn, 1).
    std::vector<std::pair<DecodedKind, long>> kinds;
    std::istringstream lines(source);
    const std::string prefix = "// reaches:";
    for (std::string line; std::getline(lines, line);) {
        // rfind with position 0 can only match at the start of the line, so a prefix found later
        // in a line does not count.
        if (line.rfind(prefix, 0) != 0) continue;
        std::istringstream words(line.substr(prefix.size()));
        for (std::string word; words >> word;) {
            const std::size_t star = word.find('*');
            const std::string name = word.substr(0, star);
            const auto found = kFusedKinds.find(name);
            // An unknown name fails the test and is then skipped, so the remaining words on the
            // line are still checked.
            EXPECT_NE(found, kFusedKinds.end()) << "no fused kind " << name;
            if (found == kFusedKinds.end()) continue;
            kinds.emplace_back(found->second,
                               star == std::string::npos ? 1 : std::stol(word.substr(star + 1)));
        }
    }
    return kinds;
}

// The names are sorted so the order of the tests does not depend on the order in which the
// directory is listed. Each stem becomes a test name.
std::vector<std::string> programNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(kFolder))
        if (entry.path().extension() == ".zn") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ProgramFixture : public ::testing::TestWithParam<std::string> {};

TEST_P(ProgramFixture, FusedAndPlainRunsEndAsExpected) {
    const std::string source = readText(kFolder / (GetParam() + ".zn"));
    const std::string expected = readText(kFolder / (GetParam() + ".out"));
    ASSERT_FALSE(expected.empty()) << "no " << GetParam() << ".out";
    Compiler compiler;
    ASSERT_EQ(compiler.compileText(utf8ToUtf16(source), GetParam() + ".zn"), CompileStatus::Success)
        << compiler.errorText();
    // Both runs use the same encoded bytes, written with a default SystemTime, so the two runs
    // differ only in the fused flag.
    const std::vector<std::uint8_t> bytes = encodeApplet(compiler.tables(), SystemTime{});

    const RunResult plain = runApplet(bytes, false);
    // This check treats the kinds up to DecodedKind::End as the unfused ones, so a plain decode
    // must contain no fused kind.
    EXPECT_TRUE(std::all_of(plain.decoded.begin(), plain.decoded.end(),
                            [](const DecodedOp& d) { return d.kind <= DecodedKind::End; }));
    EXPECT_EQ(plain.ending, expected) << "instructions one by one";

    const RunResult fused = runApplet(bytes, true);
    EXPECT_EQ(fused.ending, expected) << "with the fused runs";
    // Every kind that the source names must appear at least its given count of times in the fused
    // decode.
    for (const auto& [kind, least] : reachedKinds(source))
        EXPECT_GE(std::count_if(fused.decoded.begin(), fused.decoded.end(),
                                [&](const DecodedOp& d) { return d.kind == kind; }),
                  least)
            << "the program no longer reaches the run kind " << static_cast<int>(kind);
}

// Each program's stem is used as the test's name, so gtest's rules for test names apply to the
// program file names.
INSTANTIATE_TEST_SUITE_P(Programs, ProgramFixture, ::testing::ValuesIn(programNames()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                             return param.param;
                         });

}  // namespace
}  // namespace zintra::test
