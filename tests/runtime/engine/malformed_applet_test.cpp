// Untrusted applets: every malformed operand ends in its runtime error, never in a crash.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/runtime/engine/engine_harness.h"

namespace zintra::test {
namespace {

// build appends to an assembler that already holds one Int global, and error is the exact message
// the run must end with.
struct MalformedRow {
    const char* what;
    std::function<void(AppletAssembler&)> build;
    const char* error;
};

// The rows cover undefined opcodes, code without Halt, operands and jump targets past the code,
// cells past the globals or the stack, a stack too short for the consuming opcodes and an unknown
// global type. Each message ends with the code address where the run stopped.
TEST(MalformedApplet, EachEndsInItsRuntimeError) {
    const MalformedRow rows[] = {
        {"opcode 50", [](AppletAssembler& a) { a.raw({50}); }, "Undefined opcode"},
        {"opcode 255", [](AppletAssembler& a) { a.op(Op::CInt, 1).raw({255}); },
         "Undefined opcode"},
        {"empty code", [](AppletAssembler&) {},
         "Invalid applet: the code ends without Halt at code address 0"},
        {"no Halt", [](AppletAssembler& a) { a.op(Op::CInt, 1); },
         "Invalid applet: the code ends without Halt at code address 5"},
        {"operand past the end",
         [](AppletAssembler& a) {
             // CInt 1 fills addresses 0 to 4. The three zero bytes then read as a second CInt at
             // 5, whose four-byte operand has only two bytes left.
             a.op(Op::CInt, 1).raw({0, 0, 0});
         },
         "Invalid applet: the operand of CInt runs past the end of the code at code address 5"},
        {"jump past the end", [](AppletAssembler& a) { a.op(Op::Jmp, 100).op(Op::Halt); },
         "Invalid applet: Jmp target 100 is past the end of the code at code address 0"},
        {"jump to the end", [](AppletAssembler& a) { a.op(Op::CInt, 1).op(Op::JmpNZ, 8); },
         "Invalid applet: JmpNZ target 8 is past the end of the code at code address 5"},
        {"call past the end", [](AppletAssembler& a) { a.op(Op::Call, 4000).op(Op::Halt); },
         "Invalid applet: Call target 4000 is past the end of the code at code address 0"},
        {"global past the cells", [](AppletAssembler& a) { a.op(Op::GetG, 1).op(Op::Halt); },
         "Invalid applet: global cell 1 is outside the 1 global cells at code address 0"},
        {"global with element offset",
         [](AppletAssembler& a) {
             // CInt 5 is at 0, CInt -1 at 5 and Array at 10. Array takes the top value, -1, as the
             // element offset, so SetG 0 at 11 addresses cell -1, and a negative index is caught
             // like one past the end.
             a.op(Op::CInt, 5).op(Op::CInt, -1).op(Op::Array).op(Op::SetG, 0).op(Op::Halt);
         },
         "Invalid applet: global cell -1 is outside the 1 global cells at code address 11"},
        {"increment past the cells",
         [](AppletAssembler& a) { a.op(Op::IncGA, 65535).op(Op::Halt); },
         "Invalid applet: global cell 65535 is outside the 1 global cells at code address 0"},
        {"frame cell past the stack",
         [](AppletAssembler& a) { a.op(Op::CInt, 1).op(Op::GetL, 1).op(Op::Halt); },
         "Invalid applet: frame cell 1 is outside the stack of 1 values at code address 5"},
        {"frame cell set past the stack",
         [](AppletAssembler& a) { a.op(Op::CInt, 1).op(Op::SetL, 7).op(Op::Halt); },
         "Invalid applet: frame cell 7 is outside the stack of 1 values at code address 5"},
        {"Ret without a return address",
         [](AppletAssembler& a) { a.op(Op::CInt, 1).op(Op::Ret, 0); },
         "Invalid applet: Ret finds no return address on the stack at code address 5"},
        {"Ret on an empty stack", [](AppletAssembler& a) { a.op(Op::Ret, 0); },
         "Invalid applet: Ret finds too few values on the stack at code address 0"},
        {"Ret with missing arguments",
         [](AppletAssembler& a) { a.op(Op::Call, 4).op(Op::Halt).op(Op::Ret, 2); },
         "Invalid applet: Ret 2 finds fewer arguments on the stack at code address 4"},
        {"UnLink without a frame link",
         [](AppletAssembler& a) { a.op(Op::CInt, 3).op(Op::UnLink).op(Op::Halt); },
         "Invalid applet: UnLink finds no frame link on the stack at code address 5"},
        {"Link with missing arguments", [](AppletAssembler& a) { a.op(Op::Link, 3); },
         "Invalid applet: Link 3 finds fewer arguments on the stack at code address 0"},
        {"string offset past the table",
         [](AppletAssembler& a) { a.op(Op::CString, 1).op(Op::Halt); },
         "Invalid applet: string offset 1 is past the string table at code address 0"},
        {"float index past the table", [](AppletAssembler& a) { a.op(Op::CFloat, 1).op(Op::Halt); },
         "Invalid applet: float index 1 is past the float table at code address 0"},
        {"Pop on an empty stack", [](AppletAssembler& a) { a.op(Op::Pop); },
         "Invalid applet: Pop finds too few values on the stack at code address 0"},
        {"PopN past the stack",
         [](AppletAssembler& a) { a.op(Op::CInt, 1).op(Op::CInt, 1).op(Op::PopN, 3); },
         "Invalid applet: PopN finds too few values on the stack at code address 10"},
        {"Add with one operand", [](AppletAssembler& a) { a.op(Op::CInt, 1).op(Op::Add); },
         "Invalid applet: Add finds too few values on the stack at code address 5"},
        {"SwapTEXT with one operand",
         [](AppletAssembler& a) { a.op(Op::CInt, 1).op(Op::SwapTEXT); },
         "Invalid applet: SwapTEXT finds too few values on the stack at code address 5"},
        {"JmpZ on an empty stack", [](AppletAssembler& a) { a.op(Op::JmpZ, 0); },
         "Invalid applet: JmpZ finds too few values on the stack at code address 0"},
        {"Array on an empty stack", [](AppletAssembler& a) { a.op(Op::Array); },
         "Invalid applet: Array finds too few values on the stack at code address 0"},
        {"SetRet on an empty stack", [](AppletAssembler& a) { a.op(Op::SetRet); },
         "Invalid applet: SetRet finds too few values on the stack at code address 0"},
        {"ToString on an empty stack", [](AppletAssembler& a) { a.op(Op::ToString); },
         "Invalid applet: ToString finds too few values on the stack at code address 0"},
        {"unknown global type",
         [](AppletAssembler& a) {
             // This adds a second record, number 1 after the Int record from the loop below, with
             // type 9. The run stops with the error at code address 0 instead of halting.
             a.addGlobalRecord(9, 0);
             a.op(Op::Halt);
         },
         "Invalid applet: global record 1 has the unknown type 9 at code address 0"},
    };
    // Each row gets a fresh harness and assembler. EXPECT lets later rows run after a failing one,
    // and row.what names it.
    for (const MalformedRow& row : rows) {
        Harness h;
        AppletAssembler a;
        // This one Int global is why the messages speak of 1 global cell and why the unknown-type
        // record is number 1.
        a.addGlobal(ValueType::Int);
        row.build(a);
        EXPECT_EQ(h.run(a), RunOutcome::RuntimeError) << row.what;
        EXPECT_EQ(h.error(), row.error) << row.what;
    }
}

// A frame link copied out of its frame keeps the old frame pointer; using it stays checked.
TEST(MalformedApplet, AStaleFrameLinkCannotReachOutsideTheStack) {
    Harness h;
    AppletAssembler a;
    a.addGlobal(ValueType::Int);
    // Five CInts fill addresses 0 to 24, and each Link takes two bytes at 25 and 27. Then come
    // GetL at 29, SetG at 32, PopN at 35, GetG at 38 and UnLink at 41, so the failing GetL 0 is at
    // address 42.
    for (int n = 0; n < 5; ++n)
        a.op(Op::CInt, n);
    a.op(Op::Link, 0).op(Op::Link, 0);                  // the second link holds frame pointer 4
    a.op(Op::GetL, 1).op(Op::SetG, 0).op(Op::PopN, 8);  // keep a copy, empty the stack
    // UnLink takes frame pointer 4 from the stale copy. GetL 0 then asks for frame cell 4 of an
    // empty stack, and the bounds check reports it.
    a.op(Op::GetG, 0).op(Op::UnLink).op(Op::GetL, 0).op(Op::Halt);
    EXPECT_EQ(h.run(a), RunOutcome::RuntimeError);
    EXPECT_EQ(h.error(),
              "Invalid applet: frame cell 4 is outside the stack of 0 values at code address 42");
}

}  // namespace
}  // namespace zintra::test
