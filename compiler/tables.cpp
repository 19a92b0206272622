// The constant and symbol tables.
#include "compiler/tables.h"

#include <algorithm>
#include <bit>

#include "compiler/compile_error.h"

namespace zintra {

void ConstantTables::clear() {
    m_floats.clear();
    m_strings.clear();
}

int ConstantTables::addFloat(float value) {
    // The check runs before the push, so the largest index handed out is 0xFFFF: with 65,536
    // floats stored (indices 0 to 65,535) the next call throws and leaves the table unchanged.
    if (m_floats.size() > 0xFFFF)
        throw TableLimit{"too many float constants: at most 65,536 (CFloat's index is 16 bits)"};
    // The float's exact bit pattern is kept, so the sign of a zero survives.
    m_floats.push_back(std::bit_cast<std::uint32_t>(value));
    return static_cast<int>(m_floats.size() - 1);
}

int ConstantTables::addString(std::u16string_view text) {
    // The limit applies to the starting offset, and it is checked before anything is appended.
    if (m_strings.size() > 0xFFFF)
        throw TableLimit{
            "too many string constants: the string table is addressed by 16-bit offsets"};
    const std::size_t offset = m_strings.size();
    // find gives npos when there is no NUL, and min turns that into the whole length. For
    // u"ab\0c", end is 2, so 'a', 'b' and a terminator are stored and the offset of 'a' is
    // returned.
    const std::size_t end = std::min(text.find(char16_t{0}), text.size());
    m_strings.insert(m_strings.end(), text.begin(),
                     text.begin() + static_cast<std::ptrdiff_t>(end));
    m_strings.push_back(0);
    return static_cast<int>(offset);
}

void SymbolTables::clear() {
    m_names.clear();
    m_globals.clear();
    m_firstGlobal.clear();
    m_cellTotal = 0;
    // This also resets the frame slot counter.
    clearLocals();
    m_functions.clear();
    m_firstFunction.clear();
}

void SymbolTables::addGlobal(ValueType type, std::u16string_view name, std::int32_t size) {
    // The sum is made in 64 bits before anything is stored, so a throw leaves the tables
    // unchanged. A scalar (size 0) takes one cell: an int followed by a 10-element array gets
    // locations 0 and 1, and the total becomes 11.
    const std::int64_t total = m_cellTotal + std::max<std::int32_t>(size, 1);
    if (total > INT32_MAX)
        throw TableLimit{"too many global cells: the applet counts them in 32 bits"};
    m_globals.push_back({m_names.keep(name), type, size, m_cellTotal});
    m_firstGlobal.addFirst(m_globals, static_cast<int>(m_globals.size() - 1));
    m_cellTotal = total;
}

std::int64_t SymbolTables::findGlobal(std::u16string_view name) const {
    const int first = m_firstGlobal.find(m_globals, name);
    return first < 0 ? -1 : m_globals[static_cast<std::size_t>(first)].location;
}

void SymbolTables::clearLocals() {
    m_locals.clear();
    m_slotCounter = 0;
}

void SymbolTables::addLocal(ValueType type, std::u16string_view name, std::int32_t size) {
    m_locals.push_back({m_names.keep(name), type, size, m_slotCounter});
    // As with globals, a scalar takes one slot and an array one slot per element.
    m_slotCounter += std::max<std::int32_t>(size, 1);
}

std::int64_t SymbolTables::findLocal(std::u16string_view name) const {
    // The scan runs from the front, so the first of two locals with the same name wins.
    for (const VariableSymbol& local : m_locals)
        if (local.name == name) return local.location;
    return -1;
}

void SymbolTables::registerFunction(std::u16string_view name, int parameterCount,
                                    std::size_t codeOffset) {
    FunctionSymbol f{m_names.keep(name), codeOffset, parameterCount, {}};
    // The caller must still hold this function's parameters as its first locals, so this must run
    // before clearLocals. parameterCount may be at most kMaxParameters and at most localCount().
    for (int i = 0; i < parameterCount; ++i)
        f.parameterTypes[i] = m_locals[i].type;
    m_functions.push_back(f);
    m_firstFunction.addFirst(m_functions, static_cast<int>(m_functions.size() - 1));
}

int SymbolTables::findFunction(std::u16string_view name) const {
    return m_firstFunction.find(m_functions, name);
}

}  // namespace zintra
