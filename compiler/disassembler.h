// The disassembler: instructions decoded one at a time, and the listing of a whole applet file
// (header, code, floats, strings, globals).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/applet_format.h"

namespace zintra {

struct Instruction {
    std::size_t address = 0;
    std::uint8_t opcode = 0;  // may be a byte that is no opcode
    std::int32_t operand = 0;
    bool truncated = false;  // the code ends inside the operand
};

std::vector<Instruction> decodeInstructions(std::span<const std::uint8_t> code);

// "Jmp 12", "CChar -1", "Pop"; a byte that is no opcode is shown as "?? 0x32".
std::string formatInstruction(const Instruction& instruction);

// The sections of an applet file, read in file order. A file that ends inside a section gives
// only the bytes it holds; missingBytes counts the rest, which the runtime reads as zero.
struct AppletImage {
    AppletHeader header;
    std::vector<std::uint8_t> code;
    std::vector<float> floats;
    std::vector<char16_t> strings;
    std::vector<GlobalRecord> globals;
    std::uint64_t missingBytes = 0;
};

// Empty problem on success; a file shorter than its header, with another magic or with
// section sizes beyond sane bounds is refused.
AppletImage readAppletImage(std::span<const std::uint8_t> file, std::string& problem);

std::string listApplet(const AppletImage& applet);

}  // namespace zintra
