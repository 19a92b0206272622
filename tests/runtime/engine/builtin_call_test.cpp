// CallBI and the handler contract: argument order and types, the result cell, unbound rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/code_page.h"
#include "tests/runtime/engine/engine_harness.h"

namespace zintra::test {
namespace {

// Handlers record the arguments they popped here in declaration order, first argument first, so a
// test can check them after the run. Each recording handler overwrites the whole vector, and the
// vector lives across tests, so a test reads it only after a run that called such a handler.
std::vector<std::string> g_popped;

// settimer(id, ms): pops ms first, then id.
void recordIntsHandler(Machine& m) {
    // Arguments come off the stack last-first: the applet pushed id and then ms, so ms is on top.
    // With pushes of 3 and then 250, ms is 250 and id is 3.
    const std::int32_t ms = m.popInt();
    const std::int32_t id = m.popInt();
    // The values are stored as (id, ms), the reverse of the pop order, so the test can compare
    // against the order the applet pushed them.
    g_popped = {std::to_string(id), std::to_string(ms)};
    // The result is the sum, 3 + 250 = 253, so the test can see that both popped values reached
    // the result cell.
    m.setResultInt(id + ms);
}

// strsetc(string, int, char): one argument of each kind, converted when the applet did not.
void recordMixedHandler(Machine& m) {
    // Each pop converts the top value to the kind asked for. In the test the pushes are int 17,
    // string "9" and int 65, so c is 65 taken from an int, i is 9 taken from a string, and s is
    // "17" taken from an int.
    const std::int8_t c = m.popChar();
    const std::int32_t i = m.popInt();
    OwnedString s = m.popString();
    // The char goes through std::to_string as a number, so 65 is recorded as "65", not as a
    // letter.
    g_popped = {utf16ToUtf8(s.view()), std::to_string(i), std::to_string(c)};
    // The popped string is handed on as the result, so global 0 ends up holding "17".
    m.setResultString(std::move(s));
}

// Only ASCII a to z are raised, by the gap of 32 between 'a' and 'A'. Other code units pass
// through unchanged. The work is done on a local u16string, so the popped argument itself is left
// as it was.
void upperHandler(Machine& m) {
    OwnedString s = m.popString();
    std::u16string text(s.view());
    for (char16_t& ch : text)
        if (ch >= u'a' && ch <= u'z') ch = static_cast<char16_t>(ch - 32);
    m.setResultString(text);
}

// The handler pops nothing and leaves a null string as the result.
void nullStringHandler(Machine& m) {
    m.setResultNullString();
}
// Ends the applet the way a close event taken by the applet does, then finishes normally.
void closeHandler(Machine& m) {
    // The error is raised before setResultInt runs. The test then expects the run to end in
    // RuntimeError with global 0 still int 0, so the result set here must never be stored.
    m.runtimeErrorWithoutMessage();
    m.setResultInt(1);
}

// The handler pops nothing. Two calls in a row therefore leave two none results on the stack, and
// the OnlyTheFirstErrorOfARunIsReported test relies on that.
void noValueHandler(Machine& m) {
    m.setResultNone();
}

// With one 2.5 pushed, the result is 2.5 × 2 = 5, which is described as "float 5.".
void floatHandler(Machine& m) {
    m.setResultFloat(m.popFloat() * 2.0f);
}

// The handlers above are bound to their catalogue rows by name, on top of the table from
// makeEngineHandlerTable. Rows not listed keep what that table put there.
struct BuiltinHarness : Harness {
    BuiltinHarness() {
        bindHandlers(handlers, {{builtinIndex("settimer"), &recordIntsHandler},
                                {builtinIndex("strsetc"), &recordMixedHandler},
                                {builtinIndex("strupr"), &upperHandler},
                                {builtinIndex("regrstr"), &nullStringHandler},
                                {builtinIndex("sqrt"), &floatHandler},
                                {builtinIndex("clear"), &noValueHandler},
                                {builtinIndex("event"), &closeHandler}});
    }
};

TEST(BuiltinCall, ArgumentsArePoppedLastFirstAndTheResultPushed) {
    BuiltinHarness h;
    AppletAssembler a;
    a.addGlobal(ValueType::Int);
    a.op(Op::CInt, 3).op(Op::CInt, 250).op(Op::CallBI, builtinIndex("settimer"));
    a.op(Op::SetG, 0).op(Op::Halt);
    EXPECT_EQ(h.run(a), RunOutcome::Halted);
    EXPECT_EQ(g_popped, (std::vector<std::string>{"3", "250"}));
    EXPECT_EQ(h.global(0), "int 253");
}

TEST(BuiltinCall, PopsConvertArgumentsToTheDeclaredType) {
    BuiltinHarness h;
    AppletAssembler a;
    a.addGlobal(ValueType::String);
    a.op(Op::CInt, 17).op(Op::CString, a.addString(u"9")).op(Op::CInt, 65);
    a.op(Op::CallBI, builtinIndex("strsetc")).op(Op::SetG, 0).op(Op::Halt);
    EXPECT_EQ(h.run(a), RunOutcome::Halted);
    EXPECT_EQ(g_popped, (std::vector<std::string>{"17", "9", "65"}));
    EXPECT_EQ(h.global(0), "string \"17\"");  // the popped string handed on as the result
}

// SetG leaves the value on the stack, so SetG 0 and SetG 1 both store strupr's result, and the
// final Pop removes it. The expected pool size matches a single copy of the three-unit text: "xy"
// costs 2 × 3 elsewhere, so "ABC" costs 2 × (3 + 1). Two separate texts would double the figure.
TEST(BuiltinCall, StringResultsAreFreshAndSharedBySet) {
    BuiltinHarness h;
    AppletAssembler a;
    a.addGlobal(ValueType::String);
    a.addGlobal(ValueType::String);
    a.op(Op::CString, a.addString(u"abc")).op(Op::CallBI, builtinIndex("strupr"));
    a.op(Op::SetG, 0).op(Op::SetG, 1).op(Op::Pop).op(Op::Halt);
    EXPECT_EQ(h.run(a), RunOutcome::Halted);
    EXPECT_EQ(h.global(0), "string \"ABC\"");
    EXPECT_EQ(h.global(1), "string \"ABC\"");
    EXPECT_EQ(h.machine->valuePool().bytesInUse(), 2u * 4) << "both cells share one text";
}

// Each row calls a built-in whose handler produces one kind of result. kVacantBuiltin uses the
// handler from makeEngineHandlerTable. The global is declared Int, yet SetG stores whatever kind
// arrives, as the expected descriptions show.
TEST(BuiltinCall, ResultsOfEveryKind) {
    const struct {
        int row;
        const char* result;
    } rows[] = {
        {builtinIndex("regrstr"), "null string"},
        {builtinIndex("sqrt"), "float 5."},
        {kVacantBuiltin, "none"},
    };
    for (const auto& row : rows) {
        BuiltinHarness h;
        AppletAssembler a;
        a.addGlobal(ValueType::Int);
        // One float is pushed per catalogue argument, so the call finds as many arguments as its
        // row declares.
        for (int n = 0; n < kBuiltins[row.row].argCount; ++n)
            a.op(Op::CFloat, a.addFloat(2.5f));
        a.op(Op::CallBI, row.row).op(Op::SetG, 0).op(Op::Halt);
        EXPECT_EQ(h.run(a), RunOutcome::Halted);
        EXPECT_EQ(h.global(0), row.result) << kBuiltins[row.row].name;
    }
}

// SetRet puts 9 in the result cell. CallBI 200 is past the catalogue, so it runs no handler and
// just pushes the cell as it stands. After the Pop, CallBI 167 still finds 9 in the cell, which
// shows that pushing an int cell does not empty it. No host error is raised by either call.
TEST(BuiltinCall, ARowBeyondTheCatalogueRunsNothingAndPushesTheResultCell) {
    BuiltinHarness h;
    AppletAssembler a;
    a.addGlobal(ValueType::Int, 2);
    a.op(Op::CInt, 9).op(Op::SetRet).op(Op::CallBI, 200).op(Op::SetG, 0).op(Op::Pop);
    a.op(Op::CallBI, 167).op(Op::SetG, 1).op(Op::Halt);
    EXPECT_EQ(h.run(a), RunOutcome::Halted);
    EXPECT_EQ(h.global(0), "int 9");
    EXPECT_EQ(h.global(1), "int 9");
    EXPECT_TRUE(h.host.errors.empty());
}

// strupr leaves "S" on the stack. CallBI 200 then pushes the result cell, which now reads none
// because the string result was moved out when it was pushed. After SetG 1 and Pop, SetG 0 stores
// the "S" that was left underneath.
TEST(BuiltinCall, AStringResultCellIsMovedNotShared) {
    BuiltinHarness h;
    AppletAssembler a;
    a.addGlobal(ValueType::Int, 2);
    a.op(Op::CString, a.addString(u"s")).op(Op::CallBI, builtinIndex("strupr"));
    a.op(Op::CallBI, 200).op(Op::SetG, 1).op(Op::Pop).op(Op::SetG, 0).op(Op::Halt);
    EXPECT_EQ(h.run(a), RunOutcome::Halted);
    EXPECT_EQ(h.global(0), "string \"S\"");
    EXPECT_EQ(h.global(1), "none");
}

// Each vacant-row call pushes none even though a string result came before it. A pool use of 0
// bytes shows that the popped "S" text was freed and that no copy of it remained in the result
// cell.
TEST(BuiltinCall, NoValueResultsFollowAStringResult) {
    BuiltinHarness h;
    AppletAssembler a;
    a.addGlobal(ValueType::Int, 2);
    a.op(Op::CString, a.addString(u"s")).op(Op::CallBI, builtinIndex("strupr")).op(Op::Pop);
    a.op(Op::CallBI, kVacantBuiltin).op(Op::SetG, 0).op(Op::Pop);
    a.op(Op::CallBI, kVacantBuiltin).op(Op::SetG, 1).op(Op::Halt);
    EXPECT_EQ(h.run(a), RunOutcome::Halted);
    EXPECT_EQ(h.global(0), "none");
    EXPECT_EQ(h.global(1), "none");
    EXPECT_EQ(h.machine->valuePool().bytesInUse(), 0u);
}

// A plain Harness binds no handler to strlen's row, so the call ends the run with an error message
// that names the built-in.
TEST(BuiltinCall, AnUnboundRowNamesTheBuiltIn) {
    Harness h;
    AppletAssembler a;
    a.op(Op::CString, 0).op(Op::CallBI, builtinIndex("strlen")).op(Op::Halt);
    EXPECT_EQ(h.run(a), RunOutcome::RuntimeError);
    EXPECT_EQ(h.error(), "Built-in 'strlen' is not available in this build");
}

// Only one int is pushed, but settimer pops two. The second pop runs past the stack and is
// reported as an invalid applet, at address 5, where the CallBI follows the CInt.
TEST(BuiltinCall, AHandlerThatPopsPastTheStackIsAnInvalidApplet) {
    BuiltinHarness h;
    AppletAssembler a;
    a.op(Op::CInt, 1).op(Op::CallBI, builtinIndex("settimer")).op(Op::Halt);
    EXPECT_EQ(h.run(a), RunOutcome::RuntimeError);
    EXPECT_EQ(h.error(),
              "Invalid applet: a built-in takes more arguments than the stack holds at code "
              "address 5");
}

// Inside f, the Call's return address lies under the pushed 1. settimer's second pop reaches that
// return address, which is not a value, so the run fails at the CallBI's address 9.
TEST(BuiltinCall, AReturnAddressIsNoArgument) {
    BuiltinHarness h;
    AppletAssembler a;
    const int f = a.newLabel();
    a.jump(Op::Call, f).op(Op::Halt);
    a.bind(f).op(Op::CInt, 1).op(Op::CallBI, builtinIndex("settimer")).op(Op::Halt);
    EXPECT_EQ(h.run(a), RunOutcome::RuntimeError);
    EXPECT_EQ(h.error(), "Invalid applet: a built-in argument is not a value at code address 9");
}

TEST(BuiltinCall, AHandlerThatEndsTheAppletStopsItBeforeTheNextInstruction) {
    BuiltinHarness h;
    AppletAssembler a;
    a.addGlobal(ValueType::Int);
    a.op(Op::CInt, 1).op(Op::CallBI, builtinIndex("event")).op(Op::SetG, 0).op(Op::Halt);
    EXPECT_EQ(h.run(a), RunOutcome::RuntimeError);
    EXPECT_EQ(h.error(), "<no message>");
    // The cell still holds its initial value because the SetG after the call never ran.
    EXPECT_EQ(h.global(0), "int 0");
}

// The first error stops the applet; a handler that goes on popping bad arguments raises no
// second alert.
TEST(BuiltinCall, OnlyTheFirstErrorOfARunIsReported) {
    // The two clear calls push two none results, and settimer then pops them as its arguments. The
    // first bad pop stops the applet, and the second bad pop adds nothing. host.errors is compared
    // whole, not through error(), so any second entry would show up in the failure.
    BuiltinHarness h;
    AppletAssembler a;
    a.op(Op::CallBI, builtinIndex("clear")).op(Op::CallBI, builtinIndex("clear"));
    a.op(Op::CallBI, builtinIndex("settimer")).op(Op::Halt);
    EXPECT_EQ(h.run(a), RunOutcome::RuntimeError);
    EXPECT_EQ(h.host.errors,
              std::vector<std::string>{"Invalid applet: a built-in argument is not a value at code "
                                       "address 4"});
}

// makeEngineHandlerTable binds just one row, the vacant one. bindHandlers writes by row index, and
// islower's row is 166.
TEST(BuiltinCall, HandlerTableBindsByRow) {
    HandlerTable table = makeEngineHandlerTable();
    int bound = 0;
    for (BuiltinHandler handler : table)
        bound += handler != nullptr;
    EXPECT_EQ(bound, 1);
    EXPECT_NE(table[kVacantBuiltin], nullptr);
    bindHandlers(table, {{builtinIndex("islower"), &nullStringHandler}});
    EXPECT_EQ(table[166], &nullStringHandler);
}

}  // namespace
}  // namespace zintra::test
