// The script words.
#include "tests/runtime/host/test_applets.h"

#include <fstream>
#include <stdexcept>

#include "core/builtin_catalogue.h"

namespace zintra::test {

// The text goes into the assembler's string table, and CString pushes it by the index that
// addString returns.
Script& Script::text(std::u16string_view s) {
    m_assembler.op(Op::CString, m_assembler.addString(s));
    return *this;
}

Script& Script::number(std::int32_t i) {
    m_assembler.op(Op::CInt, i);
    return *this;
}

// A name that is not in the built-in catalogue throws std::invalid_argument while the script is
// being built, so a misspelt built-in fails the test there rather than when the applet runs.
Script& Script::call(std::string_view builtin) {
    const int row = findBuiltin(builtin);
    if (row < 0) throw std::invalid_argument("no such built-in");
    m_assembler.op(Op::CallBI, row);
    return *this;
}

Script& Script::pop() {
    m_assembler.op(Op::Pop);
    return *this;
}

Script& Script::toString() {
    m_assembler.op(Op::ToString);
    return *this;
}

Script& Script::halt() {
    m_assembler.op(Op::Halt);
    return *this;
}

Script& Script::bind(int label) {
    m_assembler.bind(label);
    return *this;
}

Script& Script::jump(int label) {
    m_assembler.jump(Op::Jmp, label);
    return *this;
}

Script& Script::jumpIfZero(int label) {
    m_assembler.jump(Op::JmpZ, label);
    return *this;
}

// Emits any opcode with one operand, for code that the named words do not cover.
Script& Script::raw(Op op, std::int32_t operand) {
    m_assembler.op(op, operand);
    return *this;
}

// Writes the assembled bytes as they are, in binary mode, and returns the same path so the caller
// can pass it straight on.
std::filesystem::path Script::write(const std::filesystem::path& file) const {
    const std::vector<std::uint8_t> data = bytes();
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
    return file;
}

}  // namespace zintra::test
