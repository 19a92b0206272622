// The harness of the string and math built-in tests.
#include "tests/runtime/lib/value_builtins_harness.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <stdexcept>

#include "core/builtin_catalogue.h"
#include "runtime/lib/libraries.h"

namespace zintra::test {

// Lies under every call's arguments; finding it again after the call proves that the handler
// popped exactly its own arguments.
constexpr std::int32_t kSentinel = 0x5EED;

// googletest's printer uses this overload to show a Datum in failure messages. Each alternative is
// tested on its own, and only the held one prints. A char is widened to int so that a negative
// char shows as a number. A float is printed with 9 significant digits, so two different floats
// never print alike.
void PrintTo(const Datum& datum, std::ostream* out) {
    if (const auto* i = std::get_if<std::int32_t>(&datum)) *out << "int " << *i;
    if (const auto* c = std::get_if<std::int8_t>(&datum)) *out << "char " << int{*c};
    if (const auto* f = std::get_if<float>(&datum)) *out << "float " << std::setprecision(9) << *f;
    if (const auto* s = std::get_if<std::u16string>(&datum)) {
        *out << "string u\"";
        for (char16_t ch : *s) {
            // Only printable ASCII (0x20 to 0x7E) is written as itself; any other unit is written
            // as \x with lowercase hex, so 0xE9 prints as \xe9. std::dec then puts the stream back
            // into decimal for later output.
            if (ch >= 0x20 && ch < 0x7F)
                *out << static_cast<char>(ch);
            else
                *out << "\\x" << std::hex << int{ch} << std::dec;
        }
        *out << '"';
    }
    if (std::holds_alternative<NoValue>(datum)) *out << "no value";
    if (std::holds_alternative<NullString>(datum)) *out << "null string";
}

// findBuiltin gives a negative row for an unknown name. Throwing here makes a misspelt name fail
// the test at once, instead of assembling CallBI with a negative row.
int builtinRow(std::string_view name) {
    const int row = findBuiltin(name);
    if (row < 0) throw std::invalid_argument("no built-in " + std::string(name));
    return row;
}

// Floats and strings go into the applet's tables, and the instruction carries only their index or
// offset. NoValue and NullString have no literal form, so asking to push them throws.
void pushConstant(AppletAssembler& applet, const Datum& datum) {
    if (const auto* i = std::get_if<std::int32_t>(&datum)) {
        applet.op(Op::CInt, *i);
    } else if (const auto* c = std::get_if<std::int8_t>(&datum)) {
        applet.op(Op::CChar, *c);
    } else if (const auto* f = std::get_if<float>(&datum)) {
        // Each call adds a new table entry, even for a float that is already in the table.
        applet.op(Op::CFloat, applet.addFloat(*f));
    } else if (const auto* s = std::get_if<std::u16string>(&datum)) {
        applet.op(Op::CString, applet.addString(*s));
    } else {
        throw std::invalid_argument("no constant pushes the no-value or the null string");
    }
}

// The null-string check comes before the text is read, so a null string stays distinct from u"".
// Every tag not listed here, such as a return address or a frame link, maps to NoValue.
Datum datumOf(const Value& v) {
    switch (v.tag) {
        case Tag::Int:
            return asInt(v);
        case Tag::Char:
            return asChar(v);
        case Tag::Float:
            return asFloat(v);
        case Tag::String:
            if (isNullString(v)) return NullString{};
            return std::u16string(asText(v));
        default:
            return NoValue{};
    }
}

LibraryRun::LibraryRun() : handlers(makeHandlerTable()) {}

RunOutcome LibraryRun::run(const AppletAssembler& applet, std::size_t valuePoolLimit,
                           bool translated) {
    // emplace destroys any earlier machine, so each run starts afresh. The machine is kept after
    // run returns so that global() can still read its cells.
    machine.emplace(host, handlers, valuePoolLimit);
    machine->setTranslation(translated);
    const std::vector<std::uint8_t> bytes = applet.bytes();
    // A failed load is only a non-fatal expectation. The run still goes ahead, and its outcome
    // shows what happened.
    EXPECT_EQ(machine->load(bytes), LoadResult::Loaded);
    return machine->run();
}

// This needs run() to have been called first, because machine is empty until then.
Datum LibraryRun::global(std::size_t cell) {
    return datumOf(machine->globals()[cell]);
}

// Per call: the sentinel, the arguments, CallBI; then the result goes to cell 2k and what lies
// beneath it, which must be the sentinel, to cell 2k + 1.
CallOutcome callBuiltin(std::string_view name, const std::vector<Datum>& arguments, int times) {
    AppletAssembler applet;
    const int row = builtinRow(name);
    // Each call gets two one-cell Int globals of its own, for example cells 0 to 5 when times is
    // 3.
    for (int k = 0; k < times; ++k) {
        applet.addGlobal(ValueType::Int);
        applet.addGlobal(ValueType::Int);
        applet.op(Op::CInt, kSentinel);
        for (const Datum& argument : arguments)
            pushConstant(applet, argument);
        // The Pop after SetG brings up the value lying beneath the result. The second SetG then
        // stores whatever the call left under its result.
        applet.op(Op::CallBI, row).op(Op::SetG, 2 * k).op(Op::Pop);
        applet.op(Op::SetG, 2 * k + 1).op(Op::Pop);
    }
    applet.op(Op::Halt);

    LibraryRun run;
    CallOutcome outcome;
    outcome.run = run.run(applet);
    outcome.messages = run.host.messages;
    for (int k = 0; k < times; ++k) {
        outcome.results.push_back(run.global(2 * static_cast<std::size_t>(k)));
        // Any call that leaves something other than the sentinel under its result clears the flag
        // for the whole outcome. For example, an argument the handler did not pop would fail this
        // check.
        if (run.global(2 * static_cast<std::size_t>(k) + 1) != Datum{kSentinel})
            outcome.argumentsTakenExactly = false;
    }
    return outcome;
}

// The checks are non-fatal. With times at its default of 1 there is exactly one result, so front()
// is always valid here.
Datum resultOf(std::string_view name, const std::vector<Datum>& arguments) {
    const CallOutcome outcome = callBuiltin(name, arguments);
    EXPECT_EQ(outcome.run, RunOutcome::Halted) << name;
    EXPECT_TRUE(outcome.messages.empty())
        << name << ": " << ::testing::PrintToString(outcome.messages);
    EXPECT_TRUE(outcome.argumentsTakenExactly) << name;
    return outcome.results.front();
}

}  // namespace zintra::test
