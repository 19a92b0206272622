// Helpers for compiler tests: compile a snippet and read its code back as a listing.
#pragma once

#include <string>
#include <vector>

#include "compiler/compiler.h"
#include "compiler/disassembler.h"
#include "platform/code_page.h"

namespace zintra::test {

inline std::u16string u16(const std::string& utf8) {
    return utf8ToUtf16(utf8);
}

// One instruction per element, "Op operand", from address 0.
inline std::vector<std::string> instructions(const Compiler& compiler) {
    std::vector<std::string> out;
    for (const Instruction& in : decodeInstructions(compiler.tables().code.bytes()))
        out.push_back(formatInstruction(in));
    return out;
}

// Instructions [from, size - dropLast) joined with " | ".
inline std::string joined(const std::vector<std::string>& code, std::size_t from,
                          std::size_t dropLast) {
    std::string out;
    for (std::size_t i = from; i + dropLast < code.size(); ++i) {
        if (!out.empty()) out += " | ";
        out += code[i];
    }
    return out;
}

// The whole code of a program, "|"-joined, with each instruction's address: "5:Link 0".
inline std::string addressedListing(const Compiler& compiler) {
    std::string out;
    for (const Instruction& in : decodeInstructions(compiler.tables().code.bytes())) {
        if (!out.empty()) out += " | ";
        out += std::to_string(in.address) + ":" + formatInstruction(in);
    }
    return out;
}

// Globals x (cell 0), y (1), a[10] (2..11), s (12); main has the local i (slot 2). Returns the
// code of the statement alone, or the error text when it does not compile.
inline std::string statementCode(const std::string& statement) {
    Compiler compiler;
    const std::string source =
        "int x, y; int a[10]; string s;\nmain() { int i;\n" + statement + "\n}\n";
    if (compiler.compileText(u16(source), "t.zn") != CompileStatus::Success)
        return compiler.errorText();
    // Call, Pop, Halt, Link 0, CInt 0 ... SetRet0, PopN 1, UnLink, Ret 0
    return joined(instructions(compiler), 5, 4);
}

}  // namespace zintra::test
