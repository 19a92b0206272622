// The symbol tables: names kept for the whole compile and found at their first entry, however
// many there are.
#include "compiler/tables.h"

#include <gtest/gtest.h>

#include <string>

namespace zintra {
namespace {

std::u16string nameOf(int i) {
    const std::string ascii = "g" + std::to_string(i);
    return std::u16string(ascii.begin(), ascii.end());
}

// Thousands of names make the index double many times over; sizes 0, 1 and 2 give each its own
// first cell, which must survive every doubling.
TEST(SymbolTables, EveryGlobalIsFoundAtItsFirstCellAmongThousands) {
    SymbolTables symbols;
    constexpr int kCount = 5000;
    std::vector<std::int64_t> firstCell;
    for (int i = 0; i < kCount; ++i) {
        firstCell.push_back(symbols.globalCellTotal());
        symbols.addGlobal(ValueType::Int, nameOf(i), i % 3);
    }
    // A name declared again gets cells of its own, but lookups keep finding the first.
    const std::int64_t secondCell = symbols.globalCellTotal();
    symbols.addGlobal(ValueType::Float, nameOf(7), 0);
    symbols.addGlobal(ValueType::Float, nameOf(4000), 4);
    EXPECT_EQ(symbols.globals().size(), std::size_t{kCount + 2});
    EXPECT_EQ(symbols.globals()[kCount].location, secondCell);
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(symbols.findGlobal(nameOf(i)), firstCell[i]) << i;
    EXPECT_EQ(symbols.findGlobal(nameOf(kCount)), -1);
    EXPECT_EQ(symbols.findGlobal(u"g"), -1);
    EXPECT_EQ(symbols.findGlobal(u""), -1);
    EXPECT_EQ(symbols.globals()[4999].name, u"g4999");
}

TEST(SymbolTables, NamesOutliveTheTextTheyCameFrom) {
    SymbolTables symbols;
    std::u16string text = u"first";
    symbols.addGlobal(ValueType::String, text, 0);
    text = u"other";
    symbols.addLocal(ValueType::Int, text, 0);
    // Longer than a whole block of the store: it gets a block of its own.
    const std::u16string longName(20000, u'x');
    symbols.addGlobal(ValueType::Int, longName, 0);
    symbols.addGlobal(ValueType::Int, u"after", 0);
    text.clear();
    EXPECT_EQ(symbols.globals()[0].name, u"first");
    EXPECT_EQ(symbols.locals()[0].name, u"other");
    EXPECT_EQ(symbols.globals()[1].name, longName);
    EXPECT_EQ(symbols.findGlobal(longName), 1);
    EXPECT_EQ(symbols.findGlobal(u"after"), 2);
    EXPECT_EQ(symbols.findLocal(u"other"), 0);
}

TEST(SymbolTables, AFunctionDefinedTwiceIsCalledAtItsFirstDefinition) {
    SymbolTables symbols;
    symbols.addLocal(ValueType::Float, u"p", 0);
    symbols.registerFunction(u"f", 1, 10);
    symbols.clearLocals();
    symbols.registerFunction(u"main", 0, 30);
    symbols.registerFunction(u"f", 0, 50);
    const int f = symbols.findFunction(u"f");
    ASSERT_EQ(f, 0);
    EXPECT_EQ(symbols.function(f).codeOffset, 10u);
    EXPECT_EQ(symbols.function(f).parameterCount, 1);
    EXPECT_EQ(symbols.function(f).parameterTypes[0], ValueType::Float);
    EXPECT_EQ(symbols.findFunction(u"main"), 1);
    EXPECT_EQ(symbols.findFunction(u"g"), -1);
}

TEST(SymbolTables, ClearForgetsEveryName) {
    SymbolTables symbols;
    for (int i = 0; i < 300; ++i)
        symbols.addGlobal(ValueType::Int, nameOf(i), 0);
    symbols.registerFunction(u"main", 0, 0);
    symbols.clear();
    EXPECT_EQ(symbols.findGlobal(nameOf(3)), -1);
    EXPECT_EQ(symbols.findFunction(u"main"), -1);
    symbols.addGlobal(ValueType::Int, nameOf(3), 2);
    EXPECT_EQ(symbols.findGlobal(nameOf(3)), 0);
    EXPECT_EQ(symbols.globalCellTotal(), 2);
}

}  // namespace
}  // namespace zintra
