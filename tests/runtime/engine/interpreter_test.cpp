// The opcodes, the element offset, calls and frames, global cells and the run flag.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "compiler/applet_writer.h"
#include "compiler/compiler.h"
#include "tests/runtime/engine/engine_harness.h"

namespace zintra::test {
namespace {

// A built-in for the tests: records the stack height when the applet calls it.
std::size_t g_probedHeight = 0;
// The handler reads the stack height when the call happens, pops nothing, and leaves a none
// result.
void probeHandler(Machine& m) {
    g_probedHeight = m.stackHeight();
    m.setResultNone();
}
// The probe reuses the catalogue row of ticks. builtinIndex is constexpr, so this row is fixed
// when the file is compiled.
constexpr int kProbe = builtinIndex("ticks");

struct ProbeHarness : Harness {
    ProbeHarness() { bindHandlers(handlers, {{kProbe, &probeHandler}}); }
};

// Stack height at the probe, not counting the probe's own result.
AppletAssembler& probe(AppletAssembler& a) {
    // CallBI pushes the probe's result and Pop removes it, so the code after the probe sees the
    // same height the handler saw.
    return a.op(Op::CallBI, kProbe).op(Op::Pop);
}

// The entry calls main and pops what it returns. main links an empty frame, sets a return value of
// 0, unlinks, and returns with 0 arguments. A probed height of 0 shows that Call, Link, UnLink and
// Ret leave nothing behind.
TEST(Interpreter, TheCanonicalEntryRunsMainAndEndsWithAnEmptyStack) {
    ProbeHarness h;
    AppletAssembler a;
    const int main = a.newLabel();
    a.jump(Op::Call, main).op(Op::Pop);
    probe(a).op(Op::Halt);
    a.bind(main).op(Op::Link, 0).op(Op::SetRet0).op(Op::UnLink).op(Op::Ret, 0);
    EXPECT_EQ(h.run(a), RunOutcome::Halted);
    EXPECT_EQ(g_probedHeight, 0u);
    EXPECT_TRUE(h.host.errors.empty());
}

// Array takes the popped k as an element offset, and the next constant push is repeated k times.
// With k = 3 there are three copies of 5, and a k of 0 or -2 pushes none.
TEST(Interpreter, ElementOffsetMultipliesConstantPushes) {
    const struct {
        std::int32_t k;
        std::size_t height;
    } rows[] = {{3, 3}, {0, 0}, {1, 1}, {-2, 0}};
    for (const auto& row : rows) {
        ProbeHarness h;
        AppletAssembler a;
        a.op(Op::CInt, row.k).op(Op::Array).op(Op::CInt, 5);
        probe(a).op(Op::Halt);
        h.run(a);
        EXPECT_EQ(g_probedHeight, row.height) << "k = " << row.k;
    }
}

TEST(Interpreter, ElementOffsetAppliesToConstantsOfEveryType) {
    Harness h;
    AppletAssembler a;
    a.addGlobal(ValueType::String, 4);
    const auto text = a.addString(u"hi");
    const auto half = a.addFloat(0.5f);
    a.op(Op::CInt, 2).op(Op::Array).op(Op::CString, text);
    a.op(Op::CInt, 1).op(Op::Array).op(Op::CFloat, half);
    a.op(Op::CInt, 1).op(Op::Array).op(Op::CChar, 0xFF);
    for (int cell = 3; cell >= 0; --cell)
        a.op(Op::SetG, cell).op(Op::Pop);
    a.op(Op::Halt);
    EXPECT_EQ(h.run(a), RunOutcome::Halted);
    EXPECT_EQ(h.global(0), "string \"hi\"");
    EXPECT_EQ(h.global(1), "string \"hi\"");
    EXPECT_NE(h.machine->globals()[0].text, h.machine->globals()[1].text) << "copies share";
    EXPECT_EQ(h.global(2), "float 0.5");
    EXPECT_EQ(h.global(3), "char -1");
}

// Under an offset of 2, GetG 10 reads cell 12, which holds 77. The following SetG 0 is not offset
// and stores into cell 0. In the next line GetG 1 runs under the last offset set, 3, and so reads
// cell 4, which holds 0.
TEST(Interpreter, ElementOffsetMovesCellIndexesForOneInstructionOnly) {
    Harness h;
    AppletAssembler a;
    a.addGlobal(ValueType::Int, 13);
    a.op(Op::CInt, 77).op(Op::SetG, 12).op(Op::Pop);
    a.op(Op::CInt, 2).op(Op::Array).op(Op::GetG, 10).op(Op::SetG, 0);  // cell 12, then cell 0
    a.op(Op::CInt, 4).op(Op::Array).op(Op::CInt, 3).op(Op::Array).op(Op::GetG, 1);  // last wins
    a.op(Op::SetG, 5).op(Op::Halt);
    EXPECT_EQ(h.run(a), RunOutcome::Halted);
    EXPECT_EQ(h.global(0), "int 77");
    EXPECT_EQ(h.global(5), "int 0");  // cell 4's value, not cell 5's old one
}

// The index 3 pushed before the value becomes the offset for SetG 0, so 42 lands in cell 3. SetG
// leaves 42 on the stack, and SetG 5 stores it in the scalar that follows the five array cells.
TEST(Interpreter, ArrayElementAssignmentShape) {
    Harness h;
    AppletAssembler a;
    a.addGlobal(ValueType::Int, 5);
    a.addGlobal(ValueType::Int);
    // x[3] = 42, the value of the assignment stored in the scalar after the array
    a.op(Op::CInt, 3).op(Op::CInt, 42).op(Op::SwapTEXT).op(Op::Array).op(Op::SetG, 0);
    a.op(Op::SetG, 5).op(Op::Halt);
    EXPECT_EQ(h.run(a), RunOutcome::Halted);
    EXPECT_EQ(h.global(3), "int 42");
    EXPECT_EQ(h.global(5), "int 42");
}

// SetG 1 leaves "xy" on the stack for SetG 0. The pool holds only 2 × 3 bytes, which fits one
// text, not two.
TEST(Interpreter, SetLeavesTheValueForAChainedAssignment) {
    Harness h;
    AppletAssembler a;
    a.addGlobal(ValueType::String);
    a.addGlobal(ValueType::String);
    a.op(Op::CString, a.addString(u"xy")).op(Op::SetG, 1).op(Op::SetG, 0).op(Op::Pop);
    a.op(Op::Halt);
    EXPECT_EQ(h.run(a), RunOutcome::Halted);
    EXPECT_EQ(h.global(0), "string \"xy\"");
    EXPECT_EQ(h.global(1), "string \"xy\"");
    EXPECT_EQ(h.machine->valuePool().bytesInUse(), 2u * 3) << "both cells share one text";
}

// The B forms push the value from before the change and the A forms push it from after. Int wraps
// from 2147483647 to -2147483648. Char wraps from 127 to -128 and from -128 to 127. Float and
// string cells are left as they were, and the old value is what gets pushed.
TEST(Interpreter, IncrementsAndDecrementsOfGlobalCells) {
    const struct {
        Op op;
        ValueType type;
        std::int32_t start;  // int or char bits; float cells hold 2.5
        const char* pushed;
        const char* left;
    } rows[] = {
        {Op::IncGB, ValueType::Int, 7, "int 7", "int 8"},
        {Op::IncGA, ValueType::Int, 7, "int 8", "int 8"},
        {Op::DecGB, ValueType::Int, 7, "int 7", "int 6"},
        {Op::DecGA, ValueType::Int, 7, "int 6", "int 6"},
        {Op::IncGA, ValueType::Int, 2147483647, "int -2147483648", "int -2147483648"},
        {Op::IncGA, ValueType::Char, 127, "char -128", "char -128"},
        {Op::DecGB, ValueType::Char, -128, "char -128", "char 127"},
        {Op::IncGA, ValueType::Float, 0, "float 2.5", "float 2.5"},
        {Op::DecGB, ValueType::Float, 0, "float 2.5", "float 2.5"},
        {Op::IncGA, ValueType::String, 0, "string \"s\"", "string \"s\""},
    };
    for (const auto& row : rows) {
        Harness h;
        AppletAssembler a;
        a.addGlobal(row.type);
        a.addGlobal(ValueType::Int);
        switch (row.type) {
            case ValueType::Int:
                a.op(Op::CInt, row.start);
                break;
            case ValueType::Char:
                // Masking with 0xFF keeps the low byte, so a start of -128 is pushed as CChar
                // 0x80.
                a.op(Op::CChar, row.start & 0xFF);
                break;
            case ValueType::Float:
                a.op(Op::CFloat, a.addFloat(2.5f));
                break;
            case ValueType::String:
                a.op(Op::CString, a.addString(u"s"));
                break;
        }
        // The start value is stored in cell 0 and popped. The step opcode then acts on cell 0, and
        // the value it pushes is stored in cell 1.
        a.op(Op::SetG, 0).op(Op::Pop).op(row.op, 0).op(Op::SetG, 1).op(Op::Halt);
        EXPECT_EQ(h.run(a), RunOutcome::Halted);
        EXPECT_EQ(h.global(1), row.pushed) << opcodeName(row.op);
        EXPECT_EQ(h.global(0), row.left) << opcodeName(row.op);
    }
}

// f(a, b) = a * 10 + b with a local array of 3 whose element 2 gets b, then a prefix
// increment of a through the frame: exercises GetL, SetL, IncLA, DecLB and the element offset.
TEST(Interpreter, CallsFramesLocalsAndReturnValues) {
    // The trace runs like this, with a = 4 and b = 2. GetL 1 reads b, and SetL 4 under offset 2
    // puts it in x[2]. IncLA 0 makes a 5. DecLB pushes 2 and leaves x[2] at 1. The result is 5 ×
    // 10 + 1 = 51. The Jmp skips SetRet0, PopN 3 drops the local array, and Ret 2 returns.
    Harness h;
    AppletAssembler a;
    a.addGlobal(ValueType::Int, 3);
    const int f = a.newLabel();
    const int ret = a.newLabel();
    a.op(Op::CInt, 4).op(Op::ToInt).op(Op::CInt, 2).op(Op::ToInt).jump(Op::Call, f);
    a.op(Op::SetG, 0).op(Op::Pop).op(Op::Halt);
    a.bind(f).op(Op::Link, 2);
    a.op(Op::CInt, 3).op(Op::Array).op(Op::CInt, 0);  // local int x[3]: cells 4..6
    a.op(Op::CInt, 2).op(Op::GetL, 1).op(Op::SwapTEXT).op(Op::Array).op(Op::SetL, 4).op(Op::Pop);
    a.op(Op::IncLA, 0).op(Op::SetG, 1).op(Op::Pop);                                // a becomes 5
    a.op(Op::CInt, 2).op(Op::Array).op(Op::DecLB, 4).op(Op::SetG, 2).op(Op::Pop);  // x[2]--
    a.op(Op::GetL, 0).op(Op::CInt, 10).op(Op::Mult).op(Op::CInt, 2).op(Op::Array).op(Op::GetL, 4);
    a.op(Op::Add).op(Op::SetRet).jump(Op::Jmp, ret).op(Op::SetRet0);
    a.bind(ret).op(Op::PopN, 3).op(Op::UnLink).op(Op::Ret, 2);
    EXPECT_EQ(h.run(a), RunOutcome::Halted);
    EXPECT_TRUE(h.host.errors.empty()) << h.error();
    EXPECT_EQ(h.global(0), "int 51");  // 5 * 10 + (2 - 1)
    EXPECT_EQ(h.global(1), "int 5");
    EXPECT_EQ(h.global(2), "int 2");
}

// fact(10) = 3628800. A probed height of 0 after SetG and Pop shows that all ten frames were
// unwound.
TEST(Interpreter, RecursionUnwindsEveryFrame) {
    ProbeHarness h;
    AppletAssembler a;
    a.addGlobal(ValueType::Int);
    const int fact = a.newLabel();
    const int base = a.newLabel();
    const int done = a.newLabel();
    a.op(Op::CInt, 10).jump(Op::Call, fact).op(Op::SetG, 0).op(Op::Pop);
    probe(a).op(Op::Halt);
    // fact(n) = n <= 1 ? 1 : n * fact(n - 1)
    a.bind(fact).op(Op::Link, 1).op(Op::GetL, 0).op(Op::CInt, 1).op(Op::LTE);
    // The jump to the base case is taken when n <= 1 is true.
    a.jump(Op::JmpNZ, base);
    a.op(Op::GetL, 0).op(Op::GetL, 0).op(Op::CInt, 1).op(Op::Sub).jump(Op::Call, fact);
    a.op(Op::Mult).op(Op::SetRet).jump(Op::Jmp, done);
    a.bind(base).op(Op::CInt, 1).op(Op::SetRet);
    a.bind(done).op(Op::UnLink).op(Op::Ret, 1);
    EXPECT_EQ(h.run(a), RunOutcome::Halted);
    EXPECT_EQ(h.global(0), "int 3628800");
    EXPECT_EQ(g_probedHeight, 0u);
}

// JmpZ on a string jumps only for the empty string. Both " " and "0" count as true, so they fall
// through to Halt and the cell stays 0.
TEST(Interpreter, ConditionalJumpsUseTheTruthRule) {
    const struct {
        std::u16string_view text;
        const char* taken;
    } rows[] = {{u"", "int 1"}, {u" ", "int 0"}, {u"0", "int 0"}};
    for (const auto& row : rows) {
        Harness h;
        AppletAssembler a;
        a.addGlobal(ValueType::Int);
        const int jumped = a.newLabel();
        a.op(Op::CString, a.addString(row.text)).jump(Op::JmpZ, jumped).op(Op::Halt);
        a.bind(jumped).op(Op::CInt, 1).op(Op::SetG, 0).op(Op::Halt);
        h.run(a);
        EXPECT_EQ(h.global(0), row.taken);
    }
}

// " 42x" converts to 42: the leading space is skipped and the trailing x is ignored. Each
// conversion replaces the top of the stack, and SetG leaves it there, so the chain goes 42, 42.,
// "42.", then '4', which is 52.
TEST(Interpreter, ConversionOpcodesWorkInPlace) {
    Harness h;
    AppletAssembler a;
    a.addGlobal(ValueType::Int, 4);
    a.op(Op::CString, a.addString(u" 42x")).op(Op::ToInt).op(Op::SetG, 0).op(Op::ToFloat);
    a.op(Op::SetG, 1).op(Op::ToString).op(Op::SetG, 2).op(Op::ToChar).op(Op::SetG, 3).op(Op::Halt);
    EXPECT_EQ(h.run(a), RunOutcome::Halted);
    EXPECT_EQ(h.global(0), "int 42");
    EXPECT_EQ(h.global(1), "float 42.");
    EXPECT_EQ(h.global(2), "string \"42.\"");
    EXPECT_EQ(h.global(3), "char 52");  // '4'
}

// A count on addGlobal gives that many cells, in the order they were added: 10 + 3 + 1 + 1 = 15.
// Each of the three empty strings has its own text.
TEST(Interpreter, GlobalCellsAreInitialisedFromTheRecords) {
    Harness h;
    AppletAssembler a;
    a.addGlobal(ValueType::Int, 10);
    a.addGlobal(ValueType::String, 3);
    a.addGlobal(ValueType::Float);
    a.addGlobal(ValueType::Char);
    a.op(Op::Halt);
    EXPECT_EQ(h.run(a), RunOutcome::Halted);
    ASSERT_EQ(h.machine->globals().size(), 15u);
    EXPECT_EQ(h.global(9), "int 0");
    for (int cell = 10; cell < 13; ++cell)
        EXPECT_EQ(h.global(cell), "string \"\"");
    EXPECT_NE(h.machine->globals()[10].text, h.machine->globals()[11].text);
    EXPECT_EQ(h.global(13), "float 0.");
    EXPECT_EQ(h.global(14), "char 0");
}

// The second run uses the same machine. If cell 0 were not reset, "x" appended again would give
// "xx", and the pool use would grow.
TEST(Interpreter, ASecondRunStartsFromFreshGlobals) {
    Harness h;
    AppletAssembler a;
    a.addGlobal(ValueType::String);
    a.op(Op::GetG, 0).op(Op::CString, a.addString(u"x")).op(Op::Add).op(Op::SetG, 0);
    a.op(Op::Pop).op(Op::Halt);
    EXPECT_EQ(h.run(a), RunOutcome::Halted);
    const std::size_t inUse = h.machine->valuePool().bytesInUse();
    EXPECT_EQ(h.machine->run(), RunOutcome::Halted);
    EXPECT_EQ(h.global(0), "string \"x\"");
    EXPECT_EQ(h.machine->valuePool().bytesInUse(), inUse) << "the first run's strings leaked";
}

TEST(Interpreter, HaltWithValuesLeftEndsNormally) {
    Harness h;
    AppletAssembler a;
    a.op(Op::CString, a.addString(u"left")).op(Op::CInt, 1).op(Op::Halt);
    EXPECT_EQ(h.run(a), RunOutcome::Halted);
    EXPECT_TRUE(h.host.errors.empty());
}

// The machine is built here rather than through h.run so that run() can start on another thread.
// stop() from this thread, 20 ms later, ends the loop with Stopped and no error.
TEST(Interpreter, ClearingTheRunFlagStopsAnEndlessLoop) {
    Harness h;
    AppletAssembler a;
    const int top = a.newLabel();
    a.bind(top).op(Op::CInt, 1).op(Op::Pop).jump(Op::Jmp, top);
    h.machine = std::make_unique<Machine>(h.host, h.handlers, 0);
    ASSERT_EQ(h.machine->load(a.bytes()), LoadResult::Loaded);
    std::thread applet([&] { EXPECT_EQ(h.machine->run(), RunOutcome::Stopped); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    h.machine->stop();
    applet.join();
    EXPECT_TRUE(h.host.errors.empty());
}

// stop() is called before run(), so run() executes nothing and cell 0 keeps its initial 0.
TEST(Interpreter, AStoppedMachineRunsNoInstruction) {
    Harness h;
    AppletAssembler a;
    a.addGlobal(ValueType::Int);
    a.op(Op::CInt, 5).op(Op::SetG, 0).op(Op::Halt);
    h.machine = std::make_unique<Machine>(h.host, h.handlers, 0);
    ASSERT_EQ(h.machine->load(a.bytes()), LoadResult::Loaded);
    h.machine->stop();
    EXPECT_EQ(h.machine->run(), RunOutcome::Stopped);
    EXPECT_EQ(h.global(0), "int 0");
}

// f calls itself after each Link and has no base case. Under a 1 MiB pool limit the run ends in
// OutOfMemory, with one fatal alert and no runtime error.
TEST(Interpreter, DeepRecursionEndsInRunningOutMemory) {
    Harness h;
    AppletAssembler a;
    const int f = a.newLabel();
    a.jump(Op::Call, f).op(Op::Halt);
    a.bind(f).op(Op::Link, 0).jump(Op::Call, f);
    EXPECT_EQ(h.run(a, 1 << 20), RunOutcome::OutOfMemory);
    EXPECT_EQ(h.host.fatalAlerts, std::vector<std::string>{"Running out memory"});
    EXPECT_TRUE(h.host.errors.empty());
}

// An offset of 2000000000 asks for that many copies of the string push, which is more than the 1
// MiB limit can hold.
TEST(Interpreter, AHugeElementOffsetEndsInRunningOutMemory) {
    Harness h;
    AppletAssembler a;
    a.op(Op::CInt, 2000000000).op(Op::Array).op(Op::CString, 0).op(Op::Halt);
    EXPECT_EQ(h.run(a, 1 << 20), RunOutcome::OutOfMemory);
    EXPECT_EQ(h.host.fatalAlerts, std::vector<std::string>{"Running out memory"});
}

// Each pass stores s + s, so the text doubles from 4 units to 8, 16 and so on until the 1 MiB
// limit is reached.
TEST(Interpreter, StringsThatOutgrowThePoolEndInRunningOutMemory) {
    Harness h;
    AppletAssembler a;
    a.addGlobal(ValueType::String);
    const int top = a.newLabel();
    a.op(Op::CString, a.addString(u"grow")).op(Op::SetG, 0).op(Op::Pop);
    a.bind(top).op(Op::GetG, 0).op(Op::GetG, 0).op(Op::Add).op(Op::SetG, 0).op(Op::Pop);
    a.jump(Op::Jmp, top);
    EXPECT_EQ(h.run(a, 1 << 20), RunOutcome::OutOfMemory);
    EXPECT_EQ(h.host.fatalAlerts, std::vector<std::string>{"Running out memory"});
}

// Loading, storing, passing and returning a string shares its text: eleven variables holding a
// 256 KiB string fit in a pool of 640 KiB, and the one copy that is appended to becomes a text of
// its own without changing the others.
TEST(Interpreter, CopiesOfAStringShareItsTextUntilOneIsChanged) {
    // Seventeen doublings of "x" give 2^17 = 131072 code units. Only t gets a second text of its
    // own. Sharing is what lets the run fit in the 640 KiB pool.
    Compiler compiler;
    ASSERT_EQ(compiler.compileText(u"string s, t, u;\n"
                                   u"string same(string x) { return x; }\n"
                                   u"main() {\n"
                                   u"    string a, b, c, d, e, f, g, h;\n"
                                   u"    int i;\n"
                                   u"    s = \"x\";\n"
                                   u"    for (i = 0; i < 17; i++) s = s + s;\n"
                                   u"    a = s; b = a; c = same(b); d = c; e = d; f = e; g = f;\n"
                                   u"    h = same(g);\n"
                                   u"    t = h + \"!\";\n"
                                   u"    u = h;\n"
                                   u"}\n",
                                   "share.zn"),
              CompileStatus::Success)
        << compiler.errorText();
    Harness h;
    EXPECT_EQ(h.runBytes(encodeApplet(compiler.tables(), SystemTime{}), 640 * 1024),
              RunOutcome::Halted)
        << h.error();
    // Globals 0, 1 and 2 are s, t and u, in the order they are declared.
    const std::span<Value> globals = h.machine->globals();
    const std::u16string_view s = asText(globals[0]), t = asText(globals[1]),
                              u = asText(globals[2]);
    EXPECT_EQ(s.size(), 131072u);
    EXPECT_EQ(s.find_first_not_of(u'x'), std::u16string_view::npos);
    EXPECT_EQ(t.size(), 131073u);
    EXPECT_EQ(t.substr(131070), u"xx!");
    EXPECT_EQ(u, s) << "the copy appended to is a text of its own";
}

}  // namespace
}  // namespace zintra::test
