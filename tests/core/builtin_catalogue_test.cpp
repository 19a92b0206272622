// The built-in catalogue: row positions, argument types and the compiler's lookup rules.
#include "core/builtin_catalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace zintra {
namespace {

using enum ValueType;

// Checks a sample of rows by index rather than by name, so a row inserted, removed or moved ahead
// of them shifts an index and fails here.
TEST(BuiltinCatalogue, RowsSitAtTheirFixedIndexes) {
    // Each expected row lists only the declared arguments; the loop below checks the unused
    // argument slots separately.
    const struct {
        int index;
        const char* name;
        int group;
        std::vector<ValueType> args;
    } rows[] = {
        {0, "puts", 2, {String}},
        {6, "MessageBox", 2, {String, String, Int, Int}},
        {42, "setfontattr", 7, {String, Int, Int, Int, Int, Int, Int}},
        {61, "ReadFile", 3, {String, Int}},
        {98, "pow", 6, {Float, Float}},
        {110, "sersend", 11, {Char}},
        {114, "strsetc", 5, {String, Int, Char}},
        {124, "seropenex", 11, {String, Int, String, Int}},
        {146, "runapptime", 12, {String, Int, Int, Int, Int}},
        {160, "lbfndstr", 10, {Int, Int, String}},
        {162, "isalpha", 5, {Char}},
        {166, "islower", 5, {Char}},
    };
    for (const auto& row : rows) {
        const BuiltinEntry& e = kBuiltins[row.index];
        EXPECT_EQ(e.name, row.name);
        EXPECT_EQ(e.group, row.group) << row.name;
        // ASSERT rather than EXPECT: the next loop indexes row.args up to e.argCount, so a count
        // larger than the vector would read past its end.
        ASSERT_EQ(e.argCount, static_cast<int>(row.args.size())) << row.name;
        for (int i = 0; i < e.argCount; ++i)
            EXPECT_EQ(e.argTypes[i], row.args[i]) << row.name;
        // Unused slots must hold Int. For example, puts declares one argument, so slots 1 up to
        // kMaxBuiltinArgs - 1 are all checked for Int.
        for (int i = e.argCount; i < kMaxBuiltinArgs; ++i)
            EXPECT_EQ(e.argTypes[i], Int);
    }
}

// Seven is the count of setfontattr, the widest row in the first test.
TEST(BuiltinCatalogue, NoRowTakesMoreThanSevenArguments) {
    for (const BuiltinEntry& e : kBuiltins)
        EXPECT_LE(e.argCount, 7) << e.name;
}

// Walks by index up to kBuiltinCount so that kVacantBuiltin can be skipped; it is the one row
// exempt from having a name.
TEST(BuiltinCatalogue, NamesAreUniqueAndFitTheirField) {
    std::set<std::string_view> seen;
    for (int i = 0; i < kBuiltinCount; ++i) {
        if (i == kVacantBuiltin) continue;
        EXPECT_FALSE(kBuiltins[i].name.empty()) << i;
        EXPECT_LE(kBuiltins[i].name.size(), 31u);
        // set::insert returns false in .second for a name already seen, so a duplicate is reported
        // under its own name.
        EXPECT_TRUE(seen.insert(kBuiltins[i].name).second) << kBuiltins[i].name;
    }
}

// The vacant row has no arguments and group 0. Neither an empty UTF-16 name nor a default
// string_view finds it, so an empty name never resolves to that row.
TEST(BuiltinCatalogue, VacantRowIsNeverFound) {
    EXPECT_EQ(kBuiltins[kVacantBuiltin].argCount, 0);
    EXPECT_EQ(kBuiltins[kVacantBuiltin].group, 0);
    EXPECT_EQ(findBuiltin(u""), -1);
    EXPECT_EQ(findBuiltin(std::string_view()), -1);
}

// The near misses (one case change, one character short, one extra) must all give -1, so lookup
// neither folds case nor matches prefixes. The narrow copy turns each UTF-16 unit into one char,
// which is exact here because every name is ASCII.
TEST(BuiltinCatalogue, LookupIsExactAndCaseSensitive) {
    const struct {
        std::u16string name;
        int index;
    } cases[] = {{u"puts", 0},      {u"Puts", -1},      {u"MessageBox", 6}, {u"messagebox", -1},
                 {u"strlen", 99},   {u"strle", -1},     {u"strlenx", -1},   {u"islower", 166},
                 {u"CopyFile", 57}, {u"graph_off", 26}, {u"", -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(findBuiltin(c.name), c.index);
        EXPECT_EQ(findBuiltin(std::string(c.name.begin(), c.name.end())), c.index);
    }
}

// The static_asserts require builtinIndex to be usable in constant expressions; the last check
// runs at run time against the same table.
TEST(BuiltinCatalogue, CompileTimeLookupAgreesWithTheTable) {
    static_assert(builtinIndex("puts") == 0);
    static_assert(builtinIndex("lbfndstr") == 160);
    static_assert(builtinIndex("isalpha") == 162);
    EXPECT_EQ(builtinIndex("regrint"), 118);
}

TEST(BuiltinCatalogue, SharedHandlerPairsHaveMatchingSignatures) {
    // Each pair is one built-in under two names, so the rows must declare the same arguments.
    const std::pair<const char*, const char*> pairs[] = {
        {"mousex", "penx"},          {"mousey", "peny"},           {"menu", "guiid"},
        {"showgraphic", "graph_on"}, {"showconsole", "graph_off"}, {"guifocus", "guisetfocus"}};
    // Looks both names up by name, not by index, so the pairs stay valid if rows move.
    for (const auto& [a, b] : pairs) {
        const int ia = findBuiltin(std::string_view(a));
        const int ib = findBuiltin(std::string_view(b));
        ASSERT_GE(ia, 0) << a;
        ASSERT_GE(ib, 0) << b;
        // Distinct indexes: two names resolving to one row would pass the signature checks
        // trivially.
        EXPECT_NE(ia, ib);
        EXPECT_EQ(kBuiltins[ia].argCount, kBuiltins[ib].argCount) << a;
        // Compares whole argTypes arrays, so the Int-filled unused slots must match too.
        EXPECT_EQ(kBuiltins[ia].argTypes, kBuiltins[ib].argTypes) << a;
    }
}

}  // namespace
}  // namespace zintra
