// Compiled programs run twice, with the fused runs and with every instruction alone: the
// outcome, the errors and every global cell must be the same. Each program names a fused run it
// must reach, so that the table keeps exercising what it was written for.
#include <gtest/gtest.h>

#include <algorithm>

#include "compiler/applet_writer.h"
#include "compiler/compiler.h"
#include "platform/code_page.h"
#include "runtime/engine/decoded_code.h"
#include "tests/runtime/engine/engine_harness.h"

namespace zintra::test {
namespace {

struct Program {
    const char* name;
    DecodedKind reaches;  // a run the program's code must decode to
    const char* source;
};

// Loops and expressions as the compiler writes them, on the types the fast cases take and on
// those they leave to the plain instructions.
const Program kPrograms[] = {
    {"int for loop", DecodedKind::StepLCompareJump,
     "int s; main() { int i, j; for (i = 0; i < 300; i++) for (j = 0; j < 10; j++) "
     "s = s + i * j % 7; }"},
    {"accumulation through a constant", DecodedKind::ArithConstArithSetLPop,
     "int r, q; main() { int s, i; s = 1; for (i = 1; i < 50; i++) s = s + i * i % 7; r = s; "
     "s = 10; s = s - i * i / 0; q = s; }"},
    {"three loads and an operator", DecodedKind::GetLGetLGetLArith,
     "int q, r; float f, h; string t; main() { int s, i, j; float g; string u; s = 5; i = 6; "
     "j = 7; q = s + j / i; r = q + i / 0; g = 1.5; f = g + i * j; u = \"a\"; t = u + i * j; "
     "h = s + g * j; }"},
    {"testing an indexed global", DecodedKind::GetLIndexedGJumpZero,
     "int a[4]; string b[2]; int n; main() { int i; a[1] = 3; b[0] = \"x\"; "
     "for (i = 0; i < 4; i++) if (a[i]) n = n + i; for (i = 0; i < 2; i++) if (b[i]) n++; "
     "i = 7; if (a[i]) n = 99; }"},
    {"counting down past zero", DecodedKind::StepLCompareJump,
     "int s, last; main() { int i; for (i = 5; i >= 0; i--) s = s * 3 + i; last = i; }"},
    {"char counter wraps", DecodedKind::StepLCompareJump,
     "int s; char last; main() { char c; for (c = (char) 120; c != 3; c++) s = s + c; last = c; }"},
    {"step of a float local", DecodedKind::StepLPop,
     "float s; main() { float f; int n; f = 0.5; for (n = 0; n < 3; n++) { f++; s = s + f; } }"},
    {"counter at the int limit", DecodedKind::StepLCompareJump,
     "int s, last; main() { int i; for (i = 2147483645; i > 0; i++) s++; last = i; }"},
    {"float expression", DecodedKind::GetLArithFloatArith,
     "float rx, ry; main() { int i; float x, y; for (i = 0; i < 200; i++) { "
     "y = (float) (i % 64) * 0.25; x = x + y * 1.5 - y / 4.0 + 0.125; "
     "if (x > 100.0) x = x - 100.0; } rx = x; ry = y; }"},
    {"int left of a float run", DecodedKind::GetLArithFloatArith,
     "float r; int n; main() { float y; y = 2.5; n = 7; r = n + y * 1.5; "
     "r = r - y / 0.0; }"},
    {"string left of a float run", DecodedKind::GetLArithFloatArith,
     "string s; main() { float y; y = 2.5; s = \"a\"; s = s + y * 2.0; }"},
    {"float run on an int local", DecodedKind::GetLArithFloatArith,
     "float r; main() { int y; y = 3; r = 1.0; r = r + y * 0.5; }"},
    {"int to float then a constant", DecodedKind::ArithFloatConstSetLPop,
     "float ry, rz; main() { int i; float y, z; char c; i = 77; "
     "y = (float) (i % 64) * 0.25; c = (char) 9; z = (float) c * 0.5; ry = y; rz = z; }"},
    {"string to float then a constant", DecodedKind::ArithFloatConstSetLPop,
     "float ry; main() { string t; float y; t = \"2.5\"; y = (float) t * 4.0; ry = y; }"},
    {"sieve", DecodedKind::GetLConstIndexedSetG,
     "int composite[500]; int count; main() { int i, j; for (i = 0; i < 500; i++) "
     "composite[i] = 0; for (i = 2; i < 500; i++) { if (composite[i]) continue; count++; "
     "for (j = i + i; j < 500; j = j + i) composite[j] = 1; } }"},
    {"indexed store over strings", DecodedKind::GetLConstIndexedSetG,
     "string a[4]; main() { int i; a[1] = \"x\"; for (i = 0; i < 4; i++) a[i] = 5; "
     "a[2] = \"y\"; i = 2; a[i] = 3; }"},
    {"indexed store past the array", DecodedKind::GetLConstIndexedSetG,
     "int a[3]; int b; main() { int i; for (i = 0; i < 5; i++) a[i] = 7; }"},
    {"indexed store past every cell", DecodedKind::GetLConstIndexedSetG,
     "int a[3]; main() { int i; i = 9; a[i] = 1; }"},
    {"indexed store with a float index", DecodedKind::GetLConstIndexedSetG,
     "int a[3]; main() { float f; f = 1.75; a[f] = 4; }"},
    {"recursion", DecodedKind::CallLink,
     "int total; int fib(int n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); } "
     "main() { int r; for (r = 0; r < 3; r++) total = total + fib(12); }"},
    {"returning a sum", DecodedKind::ArithReturn,
     "int a, b; string c; int sum(int x, int y) { return x + y; } int half(int x) { return x / 2; "
     "} "
     "string twice(string s) { return s + s; } main() { a = sum(3, 4) * 10 + half(9); "
     "b = sum(2147483647, 1); c = twice(\"ab\"); a = a + sum(1.5, 2); }"},
    {"returning a local", DecodedKind::GetLReturn,
     "int a; string b; float c; int same(int x) { return x; } string name(string s) { return s; } "
     "float f(float x) { return x; } main() { a = same(41) + 1; b = name(\"zz\"); c = f(2.5); }"},
    {"strings in loops", DecodedKind::StepLCompareJump,
     "string s; int total; main() { int i, j; for (i = 0; i < 20; i++) { s = \"\"; "
     "for (j = 0; j < 5; j++) s = s + (string) (i + j) + \",\"; total = total + i; } }"},
    {"appending literals", DecodedKind::AppendLiteral,
     "string s, t, v; int n; main() { string a; a = \"x\"; a = a + \"yz\" + \"\"; s = a; "
     "t = (string) n + \"!\"; v = 5 + \"!\"; v = v + 2.5 + \"?\"; }"},
    {"appending ints", DecodedKind::AppendInt,
     "string s, u, w; main() { string a; int i; a = \"\"; for (i = -3; i < 3; i++) "
     "a = a + (string) (i * 1000) + \",\"; s = a; i = -2147483647 - 1; u = \"m\" + (string) i; "
     "w = \"c\" + (string) (char) 65 + (string) 1.5; }"},
    {"division by zero in a run", DecodedKind::GetLArithConstSetLPop,
     "int a, b; main() { int i, r; i = 5; r = i / 0; a = r; r = i % 0; b = r; }"},
    {"mod of a float in a run", DecodedKind::StepLCompareJump,
     "float r; main() { int i; float f; f = 7.5; for (i = 0; i < 3; i++) r = f % 2; }"},
};

void PrintTo(const Program& program, std::ostream* out) {
    *out << program.name;
}

struct RunResult {
    RunOutcome outcome;
    std::vector<std::string> messages;
    std::vector<std::string> globals;
    std::vector<DecodedOp> decoded;  // the code as the run decoded it
};

RunResult runApplet(const std::vector<std::uint8_t>& bytes, bool fused) {
    RecordingHost host;
    const HandlerTable handlers = makeEngineHandlerTable();
    Machine machine(host, handlers, 0);
    machine.setFusedRuns(fused);
    EXPECT_EQ(machine.load(bytes), LoadResult::Loaded);
    RunResult result{machine.run(),
                     host.messages,
                     {},
                     decodeCode(machine.applet().code(), machine.applet().floatTable(), fused)};
    for (const Value& cell : machine.globals())
        result.globals.push_back(describe(cell));
    return result;
}

// A program compiled, then run fused and plain.
struct BothRuns {
    RunResult fused;
    RunResult plain;
};

BothRuns runBothWays(const std::string& source) {
    Compiler compiler;
    EXPECT_EQ(compiler.compileText(utf8ToUtf16(source), "t.zn"), CompileStatus::Success)
        << compiler.errorText();
    const std::vector<std::uint8_t> bytes = encodeApplet(compiler.tables(), SystemTime{});
    return {runApplet(bytes, true), runApplet(bytes, false)};
}

void expectAgreement(const BothRuns& runs) {
    EXPECT_TRUE(std::all_of(runs.plain.decoded.begin(), runs.plain.decoded.end(),
                            [](const DecodedOp& d) { return d.kind <= DecodedKind::End; }));
    EXPECT_EQ(runs.fused.outcome, runs.plain.outcome);
    EXPECT_EQ(runs.fused.messages, runs.plain.messages);
    EXPECT_EQ(runs.fused.globals, runs.plain.globals);
}

std::ptrdiff_t countOf(const RunResult& run, DecodedKind kind) {
    return std::count_if(run.decoded.begin(), run.decoded.end(),
                         [&](const DecodedOp& d) { return d.kind == kind; });
}

class FusedAgreement : public ::testing::TestWithParam<Program> {};

TEST_P(FusedAgreement, FusedAndPlainRunsAgree) {
    const Program& program = GetParam();
    const BothRuns runs = runBothWays(program.source);
    EXPECT_GT(countOf(runs.fused, program.reaches), 0)
        << "the program no longer reaches the run it was written for";
    expectAgreement(runs);
}

// Test names from the programs' names: "int for loop" becomes int_for_loop.
std::string testName(const ::testing::TestParamInfo<Program>& param) {
    std::string name = param.param.name;
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Programs, FusedAgreement, ::testing::ValuesIn(kPrograms), testName);

// A program of the statements for each operator, each "#" the next cell of the array r.
std::string statementsForEachOperator(std::string source,
                                      std::initializer_list<const char*> operators,
                                      const std::vector<std::string>& statements) {
    int cell = 0;
    for (const std::string op : operators) {
        for (std::string line : statements) {
            for (std::size_t at = line.find('@'); at != std::string::npos; at = line.find('@'))
                line.replace(at, 1, op);
            line.replace(line.find('#'), 1, std::to_string(cell++));
            source += line + "\n";
        }
    }
    return source + "}\n";
}

// Every operator in every run that has a handler per operator, on a left side and a right side
// that tell the operators apart; each result goes through z or straight into r.
TEST(FusedAgreement, EveryOperatorInEveryRun) {
    const BothRuns runs = runBothWays(statementsForEachOperator(
        "int g, r[36]; main() { int w, x, y, z; g = -7; w = 2; x = -7; y = 3;\n",
        {"+", "-", "*", "/", "%"},
        {"r[#] = g @ y;", "r[#] = g @ 7;", "r[#] = x @ 3;", "r[#] = w + (x @ y);",
         "z = w + (g @ 3); r[#] = z;", "z = w + (g @ 0); r[#] = z;", "z = x @ y; r[#] = z;"}));
    for (const DecodedKind kind :
         {DecodedKind::ArithL, DecodedKind::ArithConst, DecodedKind::GetLArithConst,
          DecodedKind::GetLGetLGetLArith, DecodedKind::ArithConstArithSetLPop,
          DecodedKind::GetLGetLArithSetLPop})
        EXPECT_GE(countOf(runs.fused, kind), 5) << "kind " << static_cast<int>(kind);
    EXPECT_EQ(runs.fused.outcome, RunOutcome::Halted);
    expectAgreement(runs);
}

// The same for the float runs, which take Add, Sub, Mult and Div.
TEST(FusedAgreement, EveryOperatorInEveryFloatRun) {
    const BothRuns runs = runBothWays(statementsForEachOperator(
        "float g, r[24]; main() { float x, z; int n; g = -7.5; x = 2.25; n = 3;\n",
        {"+", "-", "*", "/"},
        {"r[#] = g @ 1.5;", "r[#] = x @ 1.5;", "z = g @ 1.5; r[#] = z;", "r[#] = g - (x @ 1.5);",
         "r[#] = x @ 0.0;", "z = (float) n @ 0.5; r[#] = z;"}));
    for (const DecodedKind kind :
         {DecodedKind::ArithFloatConst, DecodedKind::GetLArithFloat,
          DecodedKind::ArithFloatConstSetLPop, DecodedKind::GetLArithFloatArith})
        EXPECT_GE(countOf(runs.fused, kind), 4) << "kind " << static_cast<int>(kind);
    EXPECT_EQ(runs.fused.outcome, RunOutcome::Halted);
    expectAgreement(runs);
}

}  // namespace
}  // namespace zintra::test
