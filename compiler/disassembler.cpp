// The disassembler.
#include "compiler/disassembler.h"

#include <algorithm>
#include <bit>
#include <cstdio>

#include "core/opcodes.h"
#include "platform/code_page.h"

namespace zintra {
namespace {

// The type codes 0 to 3 are named; any other value, as from a damaged file, lists as "?".
const char* typeName(std::int32_t type) {
    switch (type) {
        case 0:
            return "int";
        case 1:
            return "char";
        case 2:
            return "float";
        case 3:
            return "string";
        default:
            return "?";
    }
}

// The string that starts at offset, escaped so that it shows on one line.
std::string quotedString(const std::vector<char16_t>& strings, std::size_t offset) {
    std::u16string text;
    // Characters are collected up to the first NUL or the table's end; an offset past the end
    // gives "".
    for (std::size_t i = offset; i < strings.size() && strings[i] != 0; ++i)
        text += strings[i];
    std::string out = "\"";
    // Escaping runs over UTF-8 bytes; bytes of multibyte sequences are 0x80 or above and never
    // match a case, so they pass unchanged.
    for (char c : utf16ToUtf8(text)) {
        switch (c) {
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                out += c;
        }
    }
    return out + "\"";
}

std::string formatFloat(float value) {
    char buffer[32];
    // Nine significant digits are enough to give back the exact float, so 0.1f lists as
    // 0.100000001.
    std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(value));
    return buffer;
}

void appendField(std::string& out, const char* name, std::uint64_t value) {
    char buffer[64];
    // Names are padded to 19 columns so that the values of every field line up.
    std::snprintf(buffer, sizeof buffer, "  %-19s%llu\n", name,
                  static_cast<unsigned long long>(value));
    out += buffer;
}

// Copies the part of a section that the file holds. What lies beyond the file's end reads as
// zero in the runtime; here it is only counted, so that a short file declaring huge sections
// costs no more than its own size.
std::vector<std::uint8_t> takeSection(std::span<const std::uint8_t> file, std::size_t& at,
                                      std::size_t bytes, std::uint64_t& missing) {
    // Only what the file holds is copied. Example: a 100-byte file, at 90, a 20-byte section gives
    // 10 bytes and adds 10 to missing; at moves to 110, so every later section is counted wholly
    // missing.
    const std::size_t available = at < file.size() ? std::min(bytes, file.size() - at) : 0;
    missing += bytes - available;
    const auto first = file.begin() + static_cast<std::ptrdiff_t>(std::min(at, file.size()));
    // The offset moves by the declared size, not by what was copied, so later sections start where
    // the header places them.
    at += bytes;
    return {first, first + static_cast<std::ptrdiff_t>(available)};
}

}  // namespace

std::vector<Instruction> decodeInstructions(std::span<const std::uint8_t> code) {
    std::vector<Instruction> out;
    std::size_t at = 0;
    while (at < code.size()) {
        Instruction in;
        in.address = at;
        in.opcode = code[at];
        const auto width = static_cast<std::size_t>(operandWidthOfByte(in.opcode));
        // A cut-off operand leaves the operand at its default and marks the instruction; advancing
        // by the full width then ends the loop.
        if (at + 1 + width > code.size()) {
            in.truncated = true;
        } else if (width > 0) {
            in.operand = readOperand(&code[at + 1], static_cast<int>(width));
            // CChar is read back as a signed byte, so 0xFF lists as -1, matching the -128 to 255
            // range emit accepts.
            if (in.opcode == static_cast<std::uint8_t>(Op::CChar))
                in.operand = static_cast<std::int8_t>(code[at + 1]);
        }
        out.push_back(in);
        at += 1 + width;
    }
    return out;
}

std::string formatInstruction(const Instruction& in) {
    // Bytes that are no opcode list as hex and are not decoded further.
    if (!isOpcode(in.opcode)) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "?? 0x%02X", in.opcode);
        return buffer;
    }
    const Op op = static_cast<Op>(in.opcode);
    std::string text(opcodeName(op));
    if (operandWidth(op) == 0) return text;
    if (in.truncated) return text + " <operand cut off by the end of the code>";
    return text + " " + std::to_string(in.operand);
}

AppletImage readAppletImage(std::span<const std::uint8_t> file, std::string& problem) {
    AppletImage applet;
    problem.clear();
    // The header has to be whole before decodeHeader can read it.
    if (file.size() < kHeaderSize) {
        problem = "not an applet: shorter than its 40-byte header";
        return applet;
    }
    applet.header =
        decodeHeader(std::span<const std::uint8_t, kHeaderSize>(file.data(), kHeaderSize));
    if (applet.header.magic != kAppletMagic) {
        problem = "Unknown File Format";
        return applet;
    }
    // When the declared sizes fail the header check, no section is read and only the header is
    // returned.
    problem = headerBoundsProblem(applet.header);
    if (!problem.empty()) return applet;

    const AppletHeader& h = applet.header;
    std::size_t at = kHeaderSize;
    std::uint64_t& cut = applet.missingBytes;
    applet.code = takeSection(file, at, h.codeSize, cut);
    const std::vector<std::uint8_t> floats = takeSection(file, at, h.floatTableSize, cut);
    const std::vector<std::uint8_t> strings = takeSection(file, at, h.stringTableSize, cut);
    const std::vector<std::uint8_t> globals = takeSection(file, at, h.globalRecordSize, cut);
    // Each table is decoded in whole entries; a trailing part entry, such as three bytes of a
    // float, is dropped.
    for (std::size_t i = 0; i + 4 <= floats.size(); i += 4)
        applet.floats.push_back(std::bit_cast<float>(readU32LE(&floats[i])));
    for (std::size_t i = 0; i + 2 <= strings.size(); i += 2)
        applet.strings.push_back(readU16LE(&strings[i]));
    for (std::size_t i = 0; i + kGlobalRecordSize <= globals.size(); i += kGlobalRecordSize)
        applet.globals.push_back(decodeGlobalRecord(
            std::span<const std::uint8_t, kGlobalRecordSize>(&globals[i], kGlobalRecordSize)));
    return applet;
}

std::string listApplet(const AppletImage& applet) {
    const AppletHeader& h = applet.header;
    std::string out = "header\n";
    appendField(out, "magic", static_cast<std::uint32_t>(h.magic));
    char stamp[80];
    const SystemTime& t = h.buildTime;
    std::snprintf(stamp, sizeof stamp, "  %-19s%04u-%02u-%02u %02u:%02u:%02u.%03u (weekday %u)\n",
                  "build time", t.year, t.month, t.day, t.hour, t.minute, t.second, t.milliseconds,
                  t.dayOfWeek);
    out += stamp;
    appendField(out, "code size", h.codeSize);
    appendField(out, "float table size", h.floatTableSize);
    appendField(out, "global record size", h.globalRecordSize);
    appendField(out, "string table size", h.stringTableSize);
    appendField(out, "global cell count", h.globalCellCount);
    if (applet.missingBytes > 0)
        out += "  (the file ends " + std::to_string(applet.missingBytes) +
               " bytes early; the runtime reads them as zero, and they are not listed)\n";

    out += "code\n";
    for (const Instruction& in : decodeInstructions(applet.code)) {
        char address[16];
        std::snprintf(address, sizeof address, "  %05zu  ", in.address);
        out += address + formatInstruction(in);
        const Op op = static_cast<Op>(in.opcode);
        // A CString operand is an offset into the string table in UTF-16 units; a CFloat operand
        // is an index, checked here against the floats read.
        if (!in.truncated && op == Op::CString)
            out += "  ; " + quotedString(applet.strings, static_cast<std::size_t>(in.operand));
        if (!in.truncated && op == Op::CFloat &&
            static_cast<std::size_t>(in.operand) < applet.floats.size())
            out += "  ; " + formatFloat(applet.floats[static_cast<std::size_t>(in.operand)]);
        out += "\n";
    }
    out += "floats\n";
    for (std::size_t i = 0; i < applet.floats.size(); ++i)
        out += "  " + std::to_string(i) + "  " + formatFloat(applet.floats[i]) + "\n";
    out += "strings\n";
    // Each NUL-terminated run lists with its starting offset, the number a CString operand names;
    // for "hi\0ok\0" the entries are 0 and 3.
    for (std::size_t at = 0; at < applet.strings.size();) {
        out += "  " + std::to_string(at) + "  " + quotedString(applet.strings, at) + "\n";
        while (at < applet.strings.size() && applet.strings[at] != 0)
            ++at;
        // Steps over the NUL; a last run with no NUL ends the loop here as well.
        ++at;
    }
    out += "globals\n";
    for (const GlobalRecord& g : applet.globals) {
        out += "  " + utf16ToUtf8(g.name) + "  " + typeName(g.type) + "  size " +
               std::to_string(g.size) + "  first cell " + std::to_string(g.firstCell) + "\n";
    }
    return out;
}

}  // namespace zintra
