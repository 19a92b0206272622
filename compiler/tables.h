// The constant and symbol tables of one compile: floats, strings, globals, the current
// function's parameters and locals, and the functions defined so far.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/name_index.h"
#include "compiler/name_store.h"
#include "core/builtin_catalogue.h"
#include "core/value_type.h"

namespace zintra {

// Float literals and string literals, each with its own entry: equal ones are not merged.
class ConstantTables {
  public:
    void clear();

    // The index of the new entry. Throws TableLimit when the index would not fit CFloat's
    // 16-bit operand.
    int addFloat(float value);
    // Stores the text up to its first NUL and returns the offset, in 16-bit units, of its first
    // character. Throws TableLimit when that offset would not fit CString's 16-bit operand.
    int addString(std::u16string_view text);

    const std::vector<std::uint32_t>& floatBits() const { return m_floats; }
    const std::vector<char16_t>& strings() const { return m_strings; }

  private:
    std::vector<std::uint32_t> m_floats;
    std::vector<char16_t> m_strings;
};

// A symbol's name lives in its table's NameStore, for as long as the compile's tables do.
struct VariableSymbol {
    std::u16string_view name;
    ValueType type = ValueType::Int;
    std::int32_t size = 0;      // elements of an array, 0 for a scalar
    std::int64_t location = 0;  // first global cell, or frame slot of a local
};

// A function record has the shape of a catalogue row, so a call compiles the same way for
// both; the code offset stands where a row has its handler.
struct FunctionSymbol {
    std::u16string_view name;
    std::size_t codeOffset = 0;
    int parameterCount = 0;
    std::array<ValueType, kMaxBuiltinArgs> parameterTypes{};
};

class SymbolTables {
  public:
    // The function record holds eleven parameter types.
    static constexpr int kMaxParameters = kMaxBuiltinArgs;

    void clear();

    // Throws TableLimit when the global cells would outgrow the applet's 32-bit fields.
    void addGlobal(ValueType type, std::u16string_view name, std::int32_t size);
    // The first cell of the first global of that name, or -1.
    std::int64_t findGlobal(std::u16string_view name) const;

    void clearLocals();
    void addLocal(ValueType type, std::u16string_view name, std::int32_t size);
    // Room for the return address and frame link between the parameters and the locals.
    void skipSlots(int count) { m_slotCounter += count; }
    std::int64_t slotCounter() const { return m_slotCounter; }
    // The frame slot of the first local or parameter of that name, or -1.
    std::int64_t findLocal(std::u16string_view name) const;
    int localCount() const { return static_cast<int>(m_locals.size()); }
    const std::vector<VariableSymbol>& locals() const { return m_locals; }

    // The parameter types are those of the first parameterCount locals.
    void registerFunction(std::u16string_view name, int parameterCount, std::size_t codeOffset);
    // The index of the first function of that name, or -1.
    int findFunction(std::u16string_view name) const;
    const FunctionSymbol& function(int index) const { return m_functions[index]; }

    const std::vector<VariableSymbol>& globals() const { return m_globals; }
    std::int64_t globalCellTotal() const { return m_cellTotal; }

  private:
    NameStore m_names;  // every name below

    std::vector<VariableSymbol> m_globals;
    NameIndex m_firstGlobal;  // name -> position in m_globals
    std::int64_t m_cellTotal = 0;

    std::vector<VariableSymbol> m_locals;
    std::int64_t m_slotCounter = 0;

    std::vector<FunctionSymbol> m_functions;
    NameIndex m_firstFunction;  // name -> position in m_functions
};

}  // namespace zintra
