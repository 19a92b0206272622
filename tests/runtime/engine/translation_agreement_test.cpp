// The programs in tests/fixtures/programs, compiled and run twice, translated into register
// operations and with every instruction alone: each run must end as the program's .out file says
// (outcome, errors, every global cell). A program names in "// reaches:" lines the register
// operations its code must translate to (Kind, or Kind*N for at least N of them), so that it
// keeps exercising what it was written for; one with a "// stays fast" line must never leave
// the fast cases of its register operations, which shows that the translation found the real
// stack heights.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "compiler/applet_writer.h"
#include "compiler/compiler.h"
#include "platform/code_page.h"
#include "runtime/engine/decoded_code.h"
#include "runtime/lib/strings.h"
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
    {"ArithBranch", DecodedKind::ArithBranch},
    {"LogicBranch", DecodedKind::LogicBranch},
    {"CompareLogicBranch", DecodedKind::CompareLogicBranch},
    {"CompareLogic", DecodedKind::CompareLogic},
    {"Move", DecodedKind::Move},
    {"Step", DecodedKind::Step},
    {"StepBranch", DecodedKind::StepBranch},
    {"ArithStoreBranch", DecodedKind::ArithStoreBranch},
    {"IndexLoad", DecodedKind::IndexLoad},
    {"IndexStore", DecodedKind::IndexStore},
    {"Return", DecodedKind::Return},
    {"Push", DecodedKind::Push},
    {"CharAt", DecodedKind::CharAt},
    {"LengthOf", DecodedKind::LengthOf},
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
    std::string ending;   // as the .out file writes it
    DecodedCode decoded;  // the code as the run decoded it
    std::uint64_t fallbacks = 0;
    std::size_t bytesHeld = 0;  // what the strings still alive at the end take
};

// stackLimit: ZINTRA_STACK_LIMIT for the machine, in bytes; 0 leaves the default.
RunResult runApplet(const std::vector<std::uint8_t>& bytes, bool translated,
                    std::size_t stackLimit = 0) {
    if (stackLimit != 0) setenv("ZINTRA_STACK_LIMIT", std::to_string(stackLimit).c_str(), 1);
    RecordingHost host;
    // With the string built-ins, which operations of the translation stand in for.
    HandlerTable handlers = makeEngineHandlerTable();
    registerStringBuiltins(handlers);
    Machine machine(host, handlers, 0);
    unsetenv("ZINTRA_STACK_LIMIT");
    machine.setTranslation(translated);
    EXPECT_EQ(machine.load(bytes), LoadResult::Loaded);
    std::string ending = "outcome " + outcomeName(machine.run()) + "\n";
    for (const std::string& message : host.messages)
        ending += "message " + message + "\n";
    for (const Value& cell : machine.globals())
        ending += "global " + describe(cell) + "\n";
    return {ending,
            decodeCode(machine.applet().code(), machine.applet().floatTable(), machine.globals(),
                       translated),
            machine.fallbacks(), machine.valuePool().bytesInUse()};
}

// What "Element" in a "// reaches:" line counts: the operations that take an element of an
// array as an operand, whatever their kind.
const std::string kElementOperands = "Element";

// How many of the register operations a "// reaches:" line names the code has.
long reached(const DecodedCode& code, const std::string& name) {
    if (name == kElementOperands)
        return std::count_if(code.ops.begin(), code.ops.end(), [](const DecodedOp& d) {
            return d.kind > DecodedKind::End && d.details->elements != 0;
        });
    const DecodedKind kind = kTranslatedKinds.at(name);
    return std::count_if(code.ops.begin(), code.ops.end(),
                         [&](const DecodedOp& d) { return d.kind == kind; });
}

// The operations the "// reaches:" lines name, with the least count of each.
std::vector<std::pair<std::string, long>> reachedKinds(const std::string& source) {
    std::vector<std::pair<std::string, long>> kinds;
    std::istringstream lines(source);
    const std::string prefix = "// reaches:";
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(prefix, 0) != 0) continue;
        std::istringstream words(line.substr(prefix.size()));
        for (std::string word; words >> word;) {
            const std::size_t star = word.find('*');
            const std::string name = word.substr(0, star);
            const bool known = name == kElementOperands || kTranslatedKinds.contains(name);
            EXPECT_TRUE(known) << "no register operation " << name;
            if (!known) continue;
            kinds.emplace_back(name,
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
    EXPECT_TRUE(std::all_of(plain.decoded.ops.begin(), plain.decoded.ops.end(),
                            [](const DecodedOp& d) { return d.kind <= DecodedKind::End; }));
    EXPECT_EQ(plain.ending, expected) << "instructions one by one";

    const RunResult translated = runApplet(bytes, true);
    EXPECT_EQ(translated.ending, expected) << "translated into register operations";
    EXPECT_EQ(translated.bytesHeld, plain.bytesHeld)
        << "the two runs end holding different strings: one leaked or released too many";
    EXPECT_FALSE(translated.decoded.landings.empty())
        << "the compiler wrote code whose stack heights are not closed";
    for (const auto& [name, least] : reachedKinds(source))
        EXPECT_GE(reached(translated.decoded, name), least)
            << "the program no longer reaches the register operation " << name;
    if (hasLine(source, "// stays fast")) {
        EXPECT_EQ(translated.fallbacks, 0u) << "a register operation left its fast case";
    }
}

std::vector<std::uint8_t> compiled(const std::string& source) {
    Compiler compiler;
    EXPECT_EQ(compiler.compileText(utf8ToUtf16(source), "program.zn"), CompileStatus::Success)
        << compiler.errorText();
    return encodeApplet(compiler.tables(), SystemTime{});
}

// A translated frame is made with the room its function's code may reach, here the never taken
// calls with eight arguments, far more than a frame of the recursion uses. At the smallest stack
// limit a run one instruction at a time gets through with, the deepest frame cannot have that
// room: the translated run must still get through, as the plain one does, and one Value less
// must end both in the same way.
TEST(TranslationAgreement, TheStackLimitIsMetWhereInstructionsOneByOneMeetIt) {
    const std::vector<std::uint8_t> bytes = compiled(R"(
int depth;
wide(int a, int b, int c, int d, int e, int f, int g, int h)
{
    return a + h;
}
down(int n)
{
    if (n == 0) return 0;
    if (n < 0) return wide(1, 2, 3, 4, 5, 6, 7, 8) + wide(n, n, n, n, n, n, n, n);
    depth = n;
    return down(n - 1) + 1;
}
main() {
    depth = down(3000);
}
)");
    constexpr std::size_t kValue = sizeof(Value);
    // The smallest limit, in Values, at which the plain run halts.
    std::size_t low = 1;
    std::size_t high = std::size_t{1} << 20;
    ASSERT_EQ(runApplet(bytes, false, high * kValue).ending, "outcome halted\nglobal int 3000\n");
    while (low < high) {
        const std::size_t mid = (low + high) / 2;
        if (runApplet(bytes, false, mid * kValue).ending.starts_with("outcome halted"))
            high = mid;
        else
            low = mid + 1;
    }
    const std::size_t least = low;
    EXPECT_EQ(runApplet(bytes, true, least * kValue).ending, "outcome halted\nglobal int 3000\n");
    const RunResult plainShort = runApplet(bytes, false, (least - 1) * kValue);
    EXPECT_FALSE(plainShort.ending.starts_with("outcome halted")) << plainShort.ending;
    EXPECT_EQ(runApplet(bytes, true, (least - 1) * kValue).ending, plainShort.ending);
}

// The room a function's frame is made with: its arguments, return address and frame link, its
// local array and other locals, and the four loads of its deepest expression.
TEST(TranslationAgreement, AFramesRoomCountsItsLocalArrayAndItsDeepestExpression) {
    const std::vector<std::uint8_t> bytes = compiled(R"(
f(int a)
{
    int b[10];
    int c;
    c = a + a * (a + 1);
    return c;
}
main() {
    f(1);
}
)");
    RecordingHost host;
    const HandlerTable handlers = makeEngineHandlerTable();
    Machine machine(host, handlers, 0);
    ASSERT_EQ(machine.load(bytes), LoadResult::Loaded);
    const DecodedCode decoded =
        decodeCode(machine.applet().code(), machine.applet().floatTable(), machine.globals(), true);
    const auto link = std::find_if(decoded.ops.begin(), decoded.ops.end(), [](const DecodedOp& d) {
        return d.kind == static_cast<DecodedKind>(Op::Link) && d.operand == 1;
    });
    ASSERT_NE(link, decoded.ops.end());
    EXPECT_EQ(link->onward, 3u + 10u + 1u + 4u);
    EXPECT_EQ(
        decodeCode(machine.applet().code(), machine.applet().floatTable(), machine.globals(), false)
            .ops[static_cast<std::size_t>(link - decoded.ops.begin())]
            .onward,
        0u)
        << "without the translation no frame is made with room of its own";
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramFixture, ::testing::ValuesIn(programNames()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                             return param.param;
                         });

}  // namespace
}  // namespace zintra::test
