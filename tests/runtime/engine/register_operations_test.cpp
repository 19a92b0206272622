// The decoded code: the register operations the stack code is translated into, and the jump
// chains the interpreter follows, must act exactly as the instructions one by one, on every type
// and at every error.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>

#include "runtime/engine/decoded_code.h"
#include "runtime/lib/strings.h"
#include "tests/runtime/engine/engine_harness.h"

namespace zintra::test {
namespace {

DecodedKind plain(Op op) {
    return static_cast<DecodedKind>(op);
}

TEST(DecodedCode, TranslatesWhereTheHeightIsKnownAndKeepsEveryAddressDecodable) {
    const std::vector<std::uint8_t> code = {
        0,  0, 0,  0, 5,   // 0: CInt 5 (frame cell 0)
        10, 0, 0,          // 5: GetL 0
        0,  0, 0,  0, 10,  // 8: CInt 10
        32,                // 13: LT
        37, 0, 33,         // 14: JmpZ 33
        10, 0, 0,          // 17: GetL 0
        0,  0, 0,  0, 7,   // 20: CInt 7
        25,                // 25: Mod
        11, 0, 0,          // 26: SetL 0
        44,                // 29: Pop
        36, 0, 5,          // 30: Jmp 5
        48,                // 33: Halt
    };
    const DecodedCode decoded = decodeCode(code, {}, {}, true);
    const std::vector<DecodedOp>& ops = decoded.ops;
    ASSERT_EQ(ops.size(), 35u);
    EXPECT_EQ(ops[5].kind, DecodedKind::CompareBranch);
    // Heights in Values above the frame, as the operation holds them in bytes.
    const auto values = [](std::intptr_t bytes) { return bytes / std::intptr_t{sizeof(Value)}; };
    EXPECT_EQ(values(decoded.operationAt(5).topBytes), 1);
    EXPECT_EQ(values(decoded.operationAt(5).afterBytes), 1);
    EXPECT_EQ(decoded.mostAtStart, 3) << "the counter and the two loads of the comparison";
    EXPECT_EQ(ops[5].next, 8u) << "its first instruction alone goes on at the next";
    EXPECT_EQ(ops[5].onward, 17u);
    EXPECT_EQ(ops[5].otherOnward, 33u);
    EXPECT_EQ(decoded.operationAt(5).branchOutcomes, 0b001);
    // Entered in the middle: the loaded left side is a temporary of the frame.
    EXPECT_EQ(ops[8].kind, DecodedKind::CompareBranch);
    EXPECT_EQ(values(decoded.operationAt(8).topBytes), 2);
    EXPECT_EQ(ops[13].kind, DecodedKind::CompareBranch);
    // The store and the loop's test of the cell it stored: one operation.
    EXPECT_EQ(ops[17].kind, DecodedKind::ArithStoreBranch);
    EXPECT_EQ(ops[17].runOperator, static_cast<std::uint8_t>(Op::Mod));
    EXPECT_EQ(decoded.operationAt(17).first, 5) << "the loop's Jmp is passed over";
    EXPECT_EQ(ops[17].onward, 17u);
    EXPECT_EQ(ops[17].otherOnward, 33u);
    EXPECT_EQ(ops[29].kind, plain(Op::Pop));    // a jump may land on the Pop alone
    EXPECT_EQ(ops[0].kind, DecodedKind::Push);  // followed by no operator: pushed alone
    EXPECT_EQ(decoded.operationAt(0).delta, -1) << "no conversion follows";
    EXPECT_EQ(ops[1].kind, plain(Op::CInt)) << "inside CInt's operand, byte 0 is CInt";
    EXPECT_EQ(ops[1].operand, 0x0000050A);
    EXPECT_EQ(ops[34].kind, DecodedKind::End);

    const DecodedCode plainCode = decodeCode(code, {}, {}, false);
    EXPECT_TRUE(std::all_of(plainCode.ops.begin(), plainCode.ops.end(),
                            [](const DecodedOp& d) { return d.kind <= DecodedKind::End; }));
}

TEST(DecodedCode, CodeReachedAtTwoHeightsStaysPlain) {
    const std::vector<std::uint8_t> code = {
        0,  0, 0,  0, 1,  // 0: CInt 1
        37, 0, 13,        // 5: JmpZ 13 (reached with nothing on the stack)
        0,  0, 0,  0, 2,  // 8: CInt 2 (and then with one Value)
        0,  0, 0,  0, 3,  // 13: CInt 3
        0,  0, 0,  0, 4,  // 18: CInt 4
        21,               // 23: Add
        48,               // 24: Halt
    };
    EXPECT_EQ(decodeCode(code, {}, {}, true).ops[13].kind, plain(Op::CInt));
    // With a Pop after CInt 2 both ways reach the loads with nothing on the stack.
    const std::vector<std::uint8_t> balanced = {
        0,  0, 0,  0, 1,  // 0: CInt 1
        37, 0, 14,        // 5: JmpZ 14
        0,  0, 0,  0, 2,  // 8: CInt 2
        44,               // 13: Pop
        0,  0, 0,  0, 3,  // 14: CInt 3
        0,  0, 0,  0, 4,  // 19: CInt 4
        21,               // 24: Add
        48,               // 25: Halt
    };
    EXPECT_EQ(decodeCode(balanced, {}, {}, true).ops[14].kind, DecodedKind::Arith);
}

TEST(DecodedCode, JumpChainsAreFollowedOnlyThroughGoodTargets) {
    // 0: Jmp 3; 3: Jmp 6; 6: Jmp 9; 9: Halt; 10: Jmp 200 (bad); 13: Jmp 10
    const std::vector<std::uint8_t> code = {36, 0,  3,  36, 0,   6,  36, 0,
                                            9,  48, 36, 0,  200, 36, 0,  10};
    const std::vector<DecodedOp> ops = decodeCode(code, {}, {}, true).ops;
    EXPECT_EQ(ops[0].operand, 9);
    EXPECT_EQ(ops[3].operand, 9);
    EXPECT_EQ(ops[13].operand, 10) << "the Jmp with the bad target must report it itself";
}

// Code is translated only when it is closed: every path ends at Halt, a Ret or an error, with
// one height at every address and no code two functions share.
TEST(DecodedCode, OnlyClosedCodeIsTranslated) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> code;
        bool closed;
    };
    const Case cases[] = {
        {"a function called and left",
         {39, 0, 5,  // 0: Call 5
          44,        // 3: Pop
          48,        // 4: Halt
          46, 0,     // 5: Link 0
          43,        // 7: SetRet0
          47,        // 8: UnLink
          41, 0},    // 9: Ret 0
         true},
        {"a Call to no Link",
         {39, 0, 4,       // 0: Call 4
          48,             // 3: Halt
          0, 0, 0, 0, 1,  // 4: CInt 1
          41, 0},         // 9: Ret 0
         false},
        {"a Link a path runs into",
         {0, 0, 0, 0, 1,  // 0: CInt 1
          46, 1,          // 5: Link 1
          48},            // 7: Halt
         false},
        {"a constant after Array, as many copies as a sum",
         {0, 0, 0, 0, 1,  // 0: CInt 1
          0, 0, 0, 0, 1,  // 5: CInt 1
          21,             // 10: Add
          12,             // 11: Array
          0, 0, 0, 0, 0,  // 12: CInt 0
          48},            // 17: Halt
         false},
        {"a local array declared",
         {0, 0, 0, 0, 3,  // 0: CInt 3
          12,             // 5: Array
          0, 0, 0, 0, 0,  // 6: CInt 0
          48},            // 11: Halt
         true},
        {"UnLink followed by other than Ret",
         {39, 0, 5,       // 0: Call 5
          44,             // 3: Pop
          48,             // 4: Halt
          46, 0,          // 5: Link 0
          43,             // 7: SetRet0
          47,             // 8: UnLink
          0, 0, 0, 0, 1,  // 9: CInt 1
          41, 0},         // 14: Ret 0
         false},
        {"code two functions share",
         {39, 0, 9,   // 0: Call 9
          44,         // 3: Pop
          39, 0, 14,  // 4: Call 14
          44,         // 7: Pop
          48,         // 8: Halt
          46, 0,      // 9: Link 0
          36, 0, 19,  // 11: Jmp 19
          46, 0,      // 14: Link 0
          36, 0, 19,  // 16: Jmp 19
          43,         // 19: SetRet0
          47,         // 20: UnLink
          41, 0},     // 21: Ret 0
         false},
        {"a built-in past the catalogue",
         {40, 255,  // 0: CallBI 255
          44,       // 2: Pop
          48},      // 3: Halt
         false},
    };
    for (const Case& c : cases) {
        const DecodedCode decoded = decodeCode(c.code, {}, {}, true);
        EXPECT_EQ(!decoded.landings.empty(), c.closed) << c.name;
        if (!c.closed) {
            EXPECT_TRUE(std::all_of(decoded.ops.begin(), decoded.ops.end(),
                                    [](const DecodedOp& d) { return d.kind <= DecodedKind::End; }))
                << c.name << ": code that is not closed stays plain";
        }
    }
}

// A Ret that takes fewer or more arguments than its Link counted lands where the stack stands
// higher or lower than the translation found: the rest of the run goes one instruction at a
// time, as the run without translation does. (A Ret that takes more than its frame holds is not
// translated at all: it would release the caller's Values.)
TEST(RegisterOperations, ARetThatLandsOffTheHeightsRunsOnAlone) {
    for (const int taken : {0, 2}) {
        AppletAssembler a;
        a.addGlobal(ValueType::Int);
        const int function = a.newLabel();
        // Taking none, both Values stay under the result, where the translation put the
        // result; taking both, the result lies where the 3 did.
        a.op(Op::CInt, 3).op(Op::CInt, 7).jump(Op::Call, function);
        a.op(Op::CInt, 1).op(Op::Add).op(Op::SetG, 0).op(Op::Pop).op(Op::Halt);
        a.bind(function).op(Op::Link, 1).op(Op::GetL, 0).op(Op::CInt, 10).op(Op::Mult);
        a.op(Op::SetRet).op(Op::UnLink).op(Op::Ret, taken);
        for (const bool translated : {true, false}) {
            Harness h;
            h.translated = translated;
            EXPECT_EQ(h.run(a), RunOutcome::Halted) << taken << translated;
            EXPECT_EQ(h.global(0), "int 71") << taken << translated;
        }
    }
}

TEST(DecodedCode, ARegisterOperationGoesOnPastAJumpThatFollowsIt) {
    const std::vector<std::uint8_t> code = {
        0,  0, 0,   0, 0,  // 0: CInt 0 (frame cell 0)
        0,  0, 0,   0, 1,  // 5: CInt 1
        11, 0, 0,          // 10: SetL 0
        44,                // 13: Pop
        36, 0, 17,         // 14: Jmp 17
        0,  0, 0,   0, 2,  // 17: CInt 2
        11, 0, 0,          // 22: SetL 0
        44,                // 25: Pop
        36, 0, 200,        // 26: Jmp 200 (bad)
    };
    const DecodedCode decoded = decodeCode(code, {}, {}, true);
    const std::vector<DecodedOp>& ops = decoded.ops;
    EXPECT_EQ(ops[5].kind, DecodedKind::Move);
    EXPECT_EQ(ops[5].onward, 17u);
    EXPECT_EQ(ops[17].kind, DecodedKind::Move);
    EXPECT_EQ(ops[17].onward, 26u) << "a Jmp with a bad target is run to report it";
}

// Register operations on values their fast cases do not take: the result must be the plain one.
TEST(RegisterOperations, StoreAndPopOfStringsCopiesAndReleases) {
    Harness h;
    AppletAssembler a;
    a.addGlobal(ValueType::String, 2);
    const auto text = a.addString(u"abc");
    a.op(Op::CString, text).op(Op::SetG, 0).op(Op::Pop);
    a.op(Op::CInt, 5).op(Op::SetG, 1).op(Op::Pop);  // a string cell takes an int
    // A frame cell (FP 0 is the stack bottom) that holds a string, overwritten by an int.
    a.op(Op::CString, text).op(Op::CInt, 9).op(Op::SetL, 0).op(Op::Pop);
    a.op(Op::SetG, 0).op(Op::Pop);
    a.op(Op::Halt);
    EXPECT_EQ(h.run(a), RunOutcome::Halted);
    EXPECT_EQ(h.global(0), "int 9");
    EXPECT_EQ(h.global(1), "int 5");
    EXPECT_EQ(h.machine->valuePool().bytesInUse(), 0u) << "a string was not released";
}

TEST(RegisterOperations, CompareAndBranchAgreesTypesLikeTheComparison) {
    const struct {
        Op load;
        Op comparison;
        std::int32_t constant;
        bool jumps;  // JmpZ jumps when the comparison is false
    } rows[] = {
        {Op::CFloat, Op::GT, 2, false},                                     // 2.5 > 2 as floats
        {Op::CFloat, Op::LTE, 2, true},   {Op::CChar, Op::LT, 200, false},  // char -1 < 200
        {Op::CString, Op::LT, 100, true},  // as strings "25" > "100"
        {Op::CInt, Op::GTE, 7, false},
    };
    for (const auto& row : rows) {
        Harness h;
        AppletAssembler a;
        a.addGlobal(ValueType::Int, 1);
        if (row.load == Op::CFloat)
            a.op(Op::CFloat, a.addFloat(2.5f));
        else if (row.load == Op::CChar)
            a.op(Op::CChar, 0xFF);
        else if (row.load == Op::CString)
            a.op(Op::CString, a.addString(u"25"));
        else
            a.op(Op::CInt, 7);
        const int jumped = a.newLabel();
        a.op(Op::GetL, 0).op(Op::CInt, row.constant).op(row.comparison).jump(Op::JmpZ, jumped);
        a.op(Op::CInt, 1).op(Op::SetG, 0).op(Op::Pop).op(Op::Halt);
        a.bind(jumped).op(Op::CInt, 2).op(Op::SetG, 0).op(Op::Pop).op(Op::Halt);
        EXPECT_EQ(h.run(a), RunOutcome::Halted);
        EXPECT_EQ(h.global(0), row.jumps ? "int 2" : "int 1")
            << opcodeName(row.load) << " " << opcodeName(row.comparison);
    }
}

TEST(RegisterOperations, ArithmeticWithALocalOrAConstantOnEveryType) {
    Harness h;
    AppletAssembler a;
    a.addGlobal(ValueType::Int, 6);
    const auto text = a.addString(u"n=");
    a.op(Op::CInt, 5);  // frame cell 0
    a.op(Op::CString, text).op(Op::GetL, 0).op(Op::Add).op(Op::SetG, 0).op(Op::Pop);
    a.op(Op::CChar, 100).op(Op::CInt, 1).op(Op::Add).op(Op::SetG, 1).op(Op::Pop);
    a.op(Op::CInt, 7).op(Op::CInt, 0).op(Op::Div).op(Op::SetG, 2).op(Op::Pop);
    a.op(Op::CInt, 7).op(Op::CInt, 0).op(Op::Mod).op(Op::SetG, 3).op(Op::Pop);
    a.op(Op::CInt, INT32_MIN).op(Op::CInt, -1).op(Op::Div).op(Op::SetG, 4).op(Op::Pop);
    a.op(Op::CFloat, a.addFloat(1.5f)).op(Op::GetL, 0).op(Op::Mult).op(Op::SetG, 5).op(Op::Pop);
    a.op(Op::Halt);
    EXPECT_EQ(h.run(a), RunOutcome::Halted);
    EXPECT_EQ(h.global(0), "string \"n=5\"");
    EXPECT_EQ(h.global(1), "int 101");
    EXPECT_EQ(h.global(2), "int 7");
    EXPECT_EQ(h.global(3), "int 0");
    EXPECT_EQ(h.global(4), "int " + std::to_string(INT32_MIN));
    EXPECT_EQ(h.global(5), "float 7.5");
}

TEST(RegisterOperations, ModOfAFloatByAConstantIsStillAnError) {
    Harness h;
    AppletAssembler a;
    a.op(Op::CFloat, a.addFloat(1.5f)).op(Op::CInt, 1).op(Op::Mod).op(Op::Halt);
    EXPECT_EQ(h.run(a), RunOutcome::RuntimeError);
    EXPECT_EQ(h.error(), "Cannot mod with float");
}

TEST(RegisterOperations, TwoLocalLoadsWhereTheSecondIsTheFirstCopy) {
    Harness h;
    AppletAssembler a;
    a.addGlobal(ValueType::Int, 3);
    a.op(Op::CInt, 7).op(Op::GetL, 0).op(Op::GetL, 1);  // cell 1 is the copy just pushed
    for (int cell = 2; cell >= 0; --cell)
        a.op(Op::SetG, cell).op(Op::Pop);
    a.op(Op::Halt);
    EXPECT_EQ(h.run(a), RunOutcome::Halted);
    EXPECT_EQ(h.global(0), "int 7");
    EXPECT_EQ(h.global(1), "int 7");
    EXPECT_EQ(h.global(2), "int 7");
}

TEST(RegisterOperations, StepAndPopOnEveryCellType) {
    Harness h;
    AppletAssembler a;
    a.addGlobal(ValueType::Char, 1);
    a.addGlobal(ValueType::String, 1);
    a.addGlobal(ValueType::Float, 1);
    a.op(Op::CChar, 127).op(Op::SetG, 0).op(Op::Pop);
    a.op(Op::IncGB, 0).op(Op::Pop);  // char 127 wraps to -128
    a.op(Op::IncGB, 1).op(Op::Pop).op(Op::DecGA, 2).op(Op::Pop);
    a.op(Op::CInt, 2147483647).op(Op::IncLB, 0).op(Op::Pop).op(Op::SetG, 2).op(Op::Pop);
    a.op(Op::Halt);
    EXPECT_EQ(h.run(a), RunOutcome::Halted);
    EXPECT_EQ(h.global(0), "char -128");
    EXPECT_EQ(h.global(1), "string \"\"");
    EXPECT_EQ(h.global(2), "int " + std::to_string(INT32_MIN));
    EXPECT_EQ(h.machine->valuePool().bytesInUse(), 2u) << "only the global's empty string";
}

TEST(RegisterOperations, IndexedGlobalLoadAndStoreConvertTheIndex) {
    Harness h;
    AppletAssembler a;
    a.addGlobal(ValueType::Int, 4);
    a.op(Op::CFloat, a.addFloat(2.75f)).op(Op::CInt, 42).op(Op::SwapTEXT);
    a.op(Op::Array).op(Op::SetG, 0).op(Op::Pop);  // cell 2
    a.op(Op::CString, a.addString(u"2x")).op(Op::Array).op(Op::GetG, 0);
    a.op(Op::CInt, 3).op(Op::Array).op(Op::SetG, 0).op(Op::Pop);  // cell 3
    // A float whose bits read as the int 3 is the index 0, not 3.
    a.op(Op::CFloat, a.addFloat(std::bit_cast<float>(3))).op(Op::Array).op(Op::GetG, 0);
    a.op(Op::CInt, 1).op(Op::Array).op(Op::SetG, 0).op(Op::Pop);  // cell 1
    a.op(Op::Halt);
    EXPECT_EQ(h.run(a), RunOutcome::Halted);
    EXPECT_EQ(h.global(1), "int 0");
    EXPECT_EQ(h.global(2), "int 42");
    EXPECT_EQ(h.global(3), "int 42");
}

TEST(RegisterOperations, AnIndexOutOfRangeIsReportedAtTheStore) {
    Harness h;
    AppletAssembler a;
    a.addGlobal(ValueType::Int, 4);
    a.op(Op::CInt, 1).op(Op::CInt, 4);                         // 0, 5
    a.op(Op::Array).op(Op::SetG, 0).op(Op::Pop).op(Op::Halt);  // 10, 11
    EXPECT_EQ(h.run(a), RunOutcome::RuntimeError);
    EXPECT_EQ(h.error(),
              "Invalid applet: global cell 4 is outside the 4 global cells at code address 11");
}

TEST(RegisterOperations, AJumpIntoTheMiddleOfARunRunsFromThere) {
    Harness h;
    AppletAssembler a;
    a.addGlobal(ValueType::Int, 1);
    const int middle = a.newLabel();
    a.op(Op::CInt, 1).op(Op::CInt, 2).jump(Op::Jmp, middle);
    a.op(Op::SetG, 0);
    a.bind(middle).op(Op::Pop);  // pops the 2 without storing it
    a.op(Op::SetG, 0).op(Op::Pop).op(Op::Halt);
    EXPECT_EQ(h.run(a), RunOutcome::Halted);
    EXPECT_EQ(h.global(0), "int 1");
}

TEST(RegisterOperations, AThreadedJumpChainEndsWhereTheLastJumpGoes) {
    Harness h;
    AppletAssembler a;
    a.addGlobal(ValueType::Int, 1);
    const int first = a.newLabel();
    const int second = a.newLabel();
    const int done = a.newLabel();
    a.jump(Op::Jmp, first);
    a.bind(second).jump(Op::Jmp, done);
    a.bind(first).jump(Op::Jmp, second);
    a.op(Op::CInt, 1).op(Op::SetG, 0).op(Op::Pop).op(Op::Halt);
    a.bind(done).op(Op::CInt, 2).op(Op::SetG, 0).op(Op::Pop).op(Op::Halt);
    EXPECT_EQ(h.run(a), RunOutcome::Halted);
    EXPECT_EQ(h.global(0), "int 2");
}

TEST(RegisterOperations, LoadsWithAConstantOrASecondLocalOnEveryType) {
    Harness h;
    AppletAssembler a;
    a.addGlobal(ValueType::Int, 5);
    a.op(Op::CString, a.addString(u"7"));            // frame cell 0
    a.op(Op::CFloat, a.addFloat(0.5f));              // frame cell 1
    a.op(Op::GetL, 0).op(Op::CInt, 2).op(Op::Mult);  // the string operand still stops it
    a.op(Op::Halt);
    EXPECT_EQ(h.run(a), RunOutcome::RuntimeError);
    EXPECT_EQ(h.error(), "Cannot multiply with strings");

    Harness g;
    AppletAssembler b;
    b.addGlobal(ValueType::Int, 4);
    b.op(Op::CString, b.addString(u"7"));  // frame cell 0
    b.op(Op::CFloat, b.addFloat(0.5f));    // frame cell 1
    b.op(Op::CInt, 3);                     // frame cell 2
    b.op(Op::GetL, 0).op(Op::CInt, 2).op(Op::Add).op(Op::SetG, 0).op(Op::Pop);
    b.op(Op::GetL, 2).op(Op::GetL, 1).op(Op::Add).op(Op::ToInt).op(Op::SetG, 1).op(Op::Pop);
    b.op(Op::GetL, 0).op(Op::CInt, 1).op(Op::SetG, 2).op(Op::Pop).op(Op::SetG, 3).op(Op::Pop);
    b.op(Op::Halt);
    EXPECT_EQ(g.run(b), RunOutcome::Halted);
    EXPECT_EQ(g.global(0), "string \"72\"");
    EXPECT_EQ(g.global(1), "int 3") << "3 + 0.5 is the float 3.5, and its ToInt still runs";
    EXPECT_EQ(g.global(2), "int 1");
    EXPECT_EQ(g.global(3), "string \"7\"");
}

TEST(RegisterOperations, IndexedAccessThroughALocalAndStoresUnderTheValue) {
    Harness h;
    AppletAssembler a;
    a.addGlobal(ValueType::String, 3);
    a.op(Op::CString, a.addString(u"1"));  // frame cell 0: a string index
    // global[0 + "1"] = "x", with the index below the value as the compiler leaves it
    a.op(Op::GetL, 0).op(Op::CString, a.addString(u"x")).op(Op::SwapTEXT).op(Op::Array);
    a.op(Op::SetG, 0).op(Op::Pop);
    a.op(Op::GetL, 0).op(Op::Array).op(Op::GetG, 0).op(Op::SetG, 2).op(Op::Pop);
    a.op(Op::Halt);
    EXPECT_EQ(h.run(a), RunOutcome::Halted);
    EXPECT_EQ(h.global(1), "string \"x\"");
    EXPECT_EQ(h.global(2), "string \"x\"");
}

TEST(RegisterOperations, UnlinkAndReturnReleasesStringArguments) {
    Harness h;
    AppletAssembler a;
    a.addGlobal(ValueType::Int, 1);
    const int function = a.newLabel();
    a.op(Op::CString, a.addString(u"argument")).jump(Op::Call, function);
    a.op(Op::SetG, 0).op(Op::Pop).op(Op::Halt);
    a.bind(function).op(Op::Link, 1).op(Op::CInt, 4).op(Op::SetRet);
    a.op(Op::UnLink).op(Op::Ret, 1);
    EXPECT_EQ(h.run(a), RunOutcome::Halted);
    EXPECT_EQ(h.global(0), "int 4");
    EXPECT_EQ(h.machine->valuePool().bytesInUse(), 0u);
}

TEST(RegisterOperations, UnlinkAndReturnWithoutAFrameLinkIsStillReported) {
    Harness h;
    AppletAssembler a;
    a.op(Op::CInt, 1).op(Op::UnLink).op(Op::Ret, 0).op(Op::Halt);  // 0, 5, 6
    EXPECT_EQ(h.run(a), RunOutcome::RuntimeError);
    EXPECT_EQ(h.error(),
              "Invalid applet: UnLink finds no frame link on the stack at code address 5");
}

TEST(RegisterOperations, FloatConstantsMeetIntsStringsAndNaNs) {
    Harness h;
    AppletAssembler a;
    a.addGlobal(ValueType::Int, 6);
    const auto half = a.addFloat(0.5f);
    a.op(Op::CInt, 3);                                               // frame cell 0: an int
    a.op(Op::CFloat, a.addFloat(std::bit_cast<float>(0x7FC00000)));  // frame cell 1: a NaN
    a.op(Op::CInt, 3).op(Op::CFloat, half).op(Op::Mult).op(Op::SetG, 0).op(Op::Pop);
    a.op(Op::CString, a.addString(u"a")).op(Op::CFloat, half).op(Op::Add);
    a.op(Op::SetG, 1).op(Op::Pop);
    a.op(Op::GetL, 0).op(Op::CFloat, half).op(Op::Div).op(Op::SetG, 2).op(Op::Pop);
    const int notGreater = a.newLabel();
    const int nanNotBelow = a.newLabel();
    a.op(Op::GetL, 0).op(Op::CFloat, half).op(Op::GT).jump(Op::JmpZ, notGreater);
    a.op(Op::CInt, 1).op(Op::SetG, 3).op(Op::Pop);
    a.bind(notGreater);
    a.op(Op::GetL, 1).op(Op::CFloat, half).op(Op::LT).jump(Op::JmpZ, nanNotBelow);
    a.op(Op::CInt, 1).op(Op::SetG, 4).op(Op::Pop);  // a NaN orders below everything
    a.bind(nanNotBelow);
    a.op(Op::Halt);
    EXPECT_EQ(h.run(a), RunOutcome::Halted);
    EXPECT_EQ(h.global(0), "float 1.5");
    EXPECT_EQ(h.global(1), "string \"a0.5\"");
    EXPECT_EQ(h.global(2), "float 6.");
    EXPECT_EQ(h.global(3), "int 1");
    EXPECT_EQ(h.global(4), "int 1");
}

TEST(RegisterOperations, AFloatConstantPastTheTableIsReportedByItsCFloat) {
    Harness h;
    AppletAssembler a;
    a.op(Op::CInt, 1).op(Op::CFloat, 9).op(Op::Add).op(Op::Halt);  // 0, 5
    EXPECT_EQ(h.run(a), RunOutcome::RuntimeError);
    EXPECT_EQ(h.error(), "Invalid applet: float index 9 is past the float table at code address 5");
}

TEST(RegisterOperations, StoresOfStringsOverStringsKeepOneTextEach) {
    Harness h;
    AppletAssembler a;
    a.addGlobal(ValueType::String, 3);  // three empty strings: 2 bytes each
    const auto abc = a.addString(u"abc");
    const auto de = a.addString(u"de");
    a.op(Op::CString, abc);                             // frame cell 0
    a.op(Op::CString, de).op(Op::SetL, 0).op(Op::Pop);  // "de" over "abc"
    a.op(Op::GetL, 0).op(Op::SetG, 0).op(Op::Pop);      // a copy in global 0
    a.op(Op::CInt, 2).op(Op::CString, abc).op(Op::SwapTEXT).op(Op::Array).op(Op::SetG, 0);
    a.op(Op::Pop);  // global 2 = "abc"
    a.op(Op::CString, de).op(Op::CInt, 1).op(Op::Array).op(Op::SetG, 0).op(Op::Pop);
    a.op(Op::Halt);
    EXPECT_EQ(h.run(a), RunOutcome::Halted);
    EXPECT_EQ(h.global(0), "string \"de\"");
    EXPECT_EQ(h.global(1), "string \"de\"");
    EXPECT_EQ(h.global(2), "string \"abc\"");
    // The frame cell's "de" stays on the stack at Halt, its text shared with global 0: three
    // texts of 3 + 3 + 4 units, 2 bytes a unit.
    EXPECT_EQ(h.machine->valuePool().bytesInUse(), 2u * (3 + 3 + 4));
}

// A string stored into an array element: a variable's string is shared (the variable keeps
// it), a temporary moves in, and the element's old string loses one owner. No block is left
// behind or freed while an owner holds it, and no store leaves the fast case.
TEST(RegisterOperations, StringsStoredIntoElementsAreSharedOrMoved) {
    Harness h;
    AppletAssembler a;
    a.addGlobal(ValueType::String, 3);
    const auto abc = a.addString(u"abc");
    const auto de = a.addString(u"de");
    const auto xy = a.addString(u"xy");
    a.op(Op::CString, abc);  // frame cell 0
    a.op(Op::CInt, 0).op(Op::GetL, 0).op(Op::SwapTEXT).op(Op::Array).op(Op::SetG, 0).op(Op::Pop);
    a.op(Op::CInt, 1).op(Op::CString, de).op(Op::SwapTEXT).op(Op::Array).op(Op::SetG, 0);
    a.op(Op::Pop);
    a.op(Op::CInt, 2).op(Op::GetG, 1).op(Op::SwapTEXT).op(Op::Array).op(Op::SetG, 0).op(Op::Pop);
    a.op(Op::CInt, 0).op(Op::CString, xy).op(Op::SwapTEXT).op(Op::Array).op(Op::SetG, 0);
    a.op(Op::Pop);
    a.op(Op::Halt);
    EXPECT_EQ(h.run(a), RunOutcome::Halted);
    EXPECT_EQ(h.global(0), "string \"xy\"");
    EXPECT_EQ(h.global(1), "string \"de\"");
    EXPECT_EQ(h.global(2), "string \"de\"");
    EXPECT_EQ(h.machine->fallbacks(), 0u);
    // "abc" in the frame cell, "de" shared by globals 1 and 2, "xy": 4 + 3 + 3 units.
    EXPECT_EQ(h.machine->valuePool().bytesInUse(), 2u * (4 + 3 + 3));
}

// A string element stored into a local and into another element is shared, never moved out
// of its array: every cell ends with the one text, and the local's old string is released.
TEST(RegisterOperations, StringElementsMovedAndStoredAreShared) {
    Harness h;
    AppletAssembler a;
    a.addGlobal(ValueType::String, 3);
    a.op(Op::CString, a.addString(u"ab"));  // frame cell 0
    a.op(Op::CInt, 0).op(Op::CString, a.addString(u"cd")).op(Op::SwapTEXT).op(Op::Array);
    a.op(Op::SetG, 0).op(Op::Pop);
    a.op(Op::CInt, 0).op(Op::Array).op(Op::GetG, 0).op(Op::SetL, 0).op(Op::Pop);
    for (const int cell : {1, 2}) {
        a.op(Op::CInt, cell).op(Op::CInt, cell - 1).op(Op::Array).op(Op::GetG, 0);
        a.op(Op::SwapTEXT).op(Op::Array).op(Op::SetG, 0).op(Op::Pop);
    }
    // The index computed on the stack, which the Move pops.
    a.op(Op::CInt, 1).op(Op::CInt, 1).op(Op::Add).op(Op::Array).op(Op::GetG, 0);
    a.op(Op::SetL, 0).op(Op::Pop);
    // Each of the four owners lets go of "cd": only the last frees it.
    const auto e = a.addString(u"e");
    a.op(Op::CString, e).op(Op::SetL, 0).op(Op::Pop);
    for (const int cell : {0, 1}) {
        a.op(Op::CInt, cell).op(Op::CString, e).op(Op::SwapTEXT).op(Op::Array);
        a.op(Op::SetG, 0).op(Op::Pop);
    }
    a.op(Op::Halt);
    EXPECT_EQ(h.run(a), RunOutcome::Halted);
    for (const int cell : {0, 1})
        EXPECT_EQ(h.global(cell), "string \"e\"") << cell;
    EXPECT_EQ(h.global(2), "string \"cd\"");
    EXPECT_EQ(h.machine->fallbacks(), 0u);
    // "cd", now in element 2 alone, and three copies of "e": 3 + 3 * 2 units.
    EXPECT_EQ(h.machine->valuePool().bytesInUse(), 2u * (3 + 3 * 2));
}

// Strings compared by a register comparison: the temporaries it pops are released, the
// variables keep their strings, and no comparison leaves the fast case.
TEST(RegisterOperations, StringComparisonsReleaseOnlyTheirTemporaries) {
    Harness h;
    AppletAssembler a;
    a.addGlobal(ValueType::Int, 3);
    const auto ab = a.addString(u"ab");
    const auto b = a.addString(u"b");
    a.op(Op::CString, ab);  // frame cell 0
    a.op(Op::CString, ab).op(Op::GetL, 0).op(Op::Eq).op(Op::SetG, 0).op(Op::Pop);
    a.op(Op::GetL, 0).op(Op::GetL, 0).op(Op::LT).op(Op::SetG, 1).op(Op::Pop);
    a.op(Op::CString, ab).op(Op::CString, b).op(Op::LT).op(Op::SetG, 2).op(Op::Pop);
    a.op(Op::Halt);
    EXPECT_EQ(h.run(a), RunOutcome::Halted);
    EXPECT_EQ(h.global(0), "int 1");
    EXPECT_EQ(h.global(1), "int 0");
    EXPECT_EQ(h.global(2), "int 1");
    EXPECT_EQ(h.machine->fallbacks(), 0u);
    EXPECT_EQ(h.machine->valuePool().bytesInUse(), 2u * 3);  // the frame cell's "ab"
}

TEST(RegisterOperations, ACallIntoLinkWithTooFewArgumentsIsReportedAtTheLink) {
    Harness h;
    AppletAssembler a;
    const int function = a.newLabel();
    a.jump(Op::Call, function).op(Op::Halt);  // 0, 3
    a.bind(function).op(Op::Link, 2);         // 4
    EXPECT_EQ(h.run(a), RunOutcome::RuntimeError);
    EXPECT_EQ(h.error(),
              "Invalid applet: Link 2 finds fewer arguments on the stack at code address 4");
}

TEST(RegisterOperations, ReturningALocalCopiesItsString) {
    Harness h;
    AppletAssembler a;
    a.addGlobal(ValueType::Int, 2);
    const int function = a.newLabel();
    const int done = a.newLabel();
    a.op(Op::CInt, 6).jump(Op::Call, function).op(Op::SetG, 0).op(Op::Pop);
    a.op(Op::CString, a.addString(u"xy")).jump(Op::Call, function).op(Op::SetG, 1).op(Op::Pop);
    a.op(Op::Halt);
    a.bind(function).op(Op::Link, 1).op(Op::GetL, 0).op(Op::SetRet).jump(Op::Jmp, done);
    a.bind(done).op(Op::UnLink).op(Op::Ret, 1);
    EXPECT_EQ(h.run(a), RunOutcome::Halted);
    EXPECT_EQ(h.global(0), "int 6");
    EXPECT_EQ(h.global(1), "string \"xy\"");
    EXPECT_EQ(h.machine->valuePool().bytesInUse(), 6u) << "only the global's copy is left";
}

TEST(RegisterOperations, ResultsStoredStraightIntoALocal) {
    Harness h;
    AppletAssembler a;
    a.addGlobal(ValueType::Int, 4);
    a.op(Op::CInt, 6);                     // frame cell 0
    a.op(Op::CString, a.addString(u"s"));  // frame cell 1: a string, replaced by an int
    a.op(Op::CFloat, a.addFloat(0.5f));    // frame cell 2
    a.op(Op::GetL, 0).op(Op::GetL, 0).op(Op::Mult).op(Op::SetL, 1).op(Op::Pop);  // 36
    a.op(Op::GetL, 0).op(Op::CInt, 4).op(Op::Mod).op(Op::SetL, 0).op(Op::Pop);   // 6 % 4
    a.op(Op::GetL, 2).op(Op::GetL, 0).op(Op::Add).op(Op::SetL, 2).op(Op::Pop);   // float 2.5
    a.op(Op::CInt, 9).op(Op::CInt, 7).op(Op::Sub).op(Op::SetL, 3).op(Op::Pop);
    // Cell 3 was the first operand itself: SetL 3 stores 2 into it, and Pop removes it again.
    for (int cell = 2; cell >= 0; --cell)
        a.op(Op::SetG, cell).op(Op::Pop);
    a.op(Op::Halt);
    EXPECT_EQ(h.run(a), RunOutcome::Halted);
    EXPECT_EQ(h.error(), "");
    EXPECT_EQ(h.global(0), "int 2");
    EXPECT_EQ(h.global(1), "int 36");
    EXPECT_EQ(h.global(2), "float 2.5");
    EXPECT_EQ(h.machine->valuePool().bytesInUse(), 0u) << "the string in cell 1 was not released";
}

TEST(RegisterOperations, AFloatConstantResultStoredIntoALocal) {
    Harness h;
    AppletAssembler a;
    a.addGlobal(ValueType::Int, 2);
    const auto quarter = a.addFloat(0.25f);
    a.op(Op::CString, a.addString(u"old"));  // frame cell 0: a string, replaced
    a.op(Op::CInt, 0);                       // frame cell 1
    a.op(Op::CInt, 6).op(Op::CFloat, quarter).op(Op::Mult).op(Op::SetL, 0).op(Op::Pop);
    a.op(Op::CString, a.addString(u"x")).op(Op::CFloat, quarter).op(Op::Add);
    a.op(Op::SetL, 1).op(Op::Pop);  // a string operand: the plain path concatenates
    a.op(Op::SetG, 1).op(Op::Pop).op(Op::SetG, 0).op(Op::Pop).op(Op::Halt);
    EXPECT_EQ(h.run(a), RunOutcome::Halted);
    EXPECT_EQ(h.global(0), "float 1.5");
    EXPECT_EQ(h.global(1), "string \"x0.25\"");
    EXPECT_EQ(h.machine->valuePool().bytesInUse(), 12u) << "only the global's string is left";
}

// An operation whose operands are temporaries leaves its result where the first of them lay; a
// load of that slot after the operator reads the result, not the operand it replaced. (The
// conversions keep the loads before them from joining the operation.)
TEST(RegisterOperations, ALoadAfterTheOperatorReadsTheResultInTheOperandsSlot) {
    Harness h;
    AppletAssembler a;
    a.addGlobal(ValueType::Int, 2);
    const int skip = a.newLabel();
    a.op(Op::CInt, 5).op(Op::CInt, 7).op(Op::CInt, 1).op(Op::ToString).op(Op::ToInt);
    a.op(Op::Add).op(Op::GetL, 1).op(Op::Add);  // (7 + 1) + slot 1, which holds the 8
    a.op(Op::SetG, 0).op(Op::Pop);
    a.op(Op::CInt, 7).op(Op::CInt, 1).op(Op::ToString).op(Op::ToInt);
    a.op(Op::Add).op(Op::GetL, 1).op(Op::GT).jump(Op::JmpZ, skip);  // 8 > 8 does not hold
    a.op(Op::CInt, 1).op(Op::SetG, 1).op(Op::Pop);
    a.bind(skip).op(Op::Halt);
    EXPECT_EQ(h.run(a), RunOutcome::Halted);
    EXPECT_EQ(h.global(0), "int 16");
    EXPECT_EQ(h.global(1), "int 0");
}

// The same for a third operator's load after a fold into the temporary below: the fold's result
// takes that temporary's slot, which the load then reads.
TEST(RegisterOperations, ALoadAfterAFoldReadsTheFoldedResult) {
    Harness h;
    AppletAssembler a;
    a.addGlobal(ValueType::Int);
    a.op(Op::CInt, 5).op(Op::CInt, 2).op(Op::ToString).op(Op::ToInt);  // slots 0 and 1
    a.op(Op::CInt, 3).op(Op::CInt, 4).op(Op::Mult).op(Op::Add);        // slot 1: 2 + 12
    a.op(Op::GetL, 1).op(Op::Add).op(Op::SetG, 0).op(Op::Pop).op(Op::Halt);
    EXPECT_EQ(h.run(a), RunOutcome::Halted);
    EXPECT_EQ(h.global(0), "int 28");
}

// strgetc and strlen of variables run as operations of their own only where the table holds
// their handlers: without those the call still reports the built-in missing, as it would run
// alone.
TEST(RegisterOperations, TextBuiltinsRunOnlyWhereTheTableHoldsThem) {
    struct Case {
        int row;
        bool bound;
        const char* result;  // the global, or the error
        std::uint64_t fallbacks;
    };
    const Case cases[] = {
        {builtinIndex("strgetc"), true, "char 98", 0},
        {builtinIndex("strlen"), true, "int 3", 0},
        {builtinIndex("strgetc"), false, "Built-in 'strgetc' is not available in this build", 1},
        {builtinIndex("strlen"), false, "Built-in 'strlen' is not available in this build", 1},
    };
    for (const Case& c : cases) {
        AppletAssembler a;
        a.addGlobal(ValueType::String);
        a.addGlobal(ValueType::Int);
        a.op(Op::CString, a.addString(u"abc")).op(Op::SetG, 0).op(Op::Pop);
        a.op(Op::CInt, 1).op(Op::SetG, 1).op(Op::Pop);
        a.op(Op::GetG, 0).op(Op::ToString);
        if (c.row == builtinIndex("strgetc")) a.op(Op::GetG, 1).op(Op::ToInt);
        a.op(Op::CallBI, c.row).op(Op::SetG, 1).op(Op::Pop).op(Op::Halt);
        Harness h;
        if (c.bound) registerStringBuiltins(h.handlers);
        const RunOutcome outcome = h.run(a);
        if (c.bound) {
            EXPECT_EQ(outcome, RunOutcome::Halted) << c.result;
            EXPECT_EQ(h.global(1), c.result);
        } else {
            EXPECT_EQ(outcome, RunOutcome::RuntimeError) << c.result;
            EXPECT_EQ(h.error(), c.result);
        }
        EXPECT_EQ(h.machine->fallbacks(), c.fallbacks) << c.result;
    }
}

}  // namespace
}  // namespace zintra::test
