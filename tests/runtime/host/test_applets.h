// Hand-assembled applets for the host's tests: a few words over the test assembler so that a
// test reads as the program it runs.
#pragma once

#include <filesystem>
#include <string_view>

#include "tests/support/applet_assembler.h"

namespace zintra::test {

class Script {
  public:
    Script& text(std::u16string_view s);  // push a string
    Script& number(std::int32_t i);       // push an int
    Script& call(std::string_view builtin);
    Script& pop();
    Script& toString();
    // A built-in whose result is thrown away.
    Script& run(std::string_view builtin) { return call(builtin).pop(); }
    // putsl of the result of the built-in just called, as decimal text.
    Script& printResult() { return toString().call("putsl").pop(); }
    Script& putsl(std::u16string_view s) { return text(s).call("putsl").pop(); }
    Script& halt();

    int label() { return m_assembler.newLabel(); }
    Script& bind(int label);
    Script& jump(int label);
    Script& jumpIfZero(int label);
    Script& raw(Op op, std::int32_t operand = 0);

    std::vector<std::uint8_t> bytes() const { return m_assembler.bytes(); }
    std::filesystem::path write(const std::filesystem::path& file) const;

  private:
    AppletAssembler m_assembler;
};

}  // namespace zintra::test
