// The command line's compile error report.
#include "compiler/error_report.h"

#include <algorithm>

#include "platform/code_page.h"

namespace zintra {

void placeCaret(CompileError& error, const char16_t* text, std::size_t at) {
    std::size_t begin = at;
    while (begin > 0 && text[begin - 1] != u'\n')
        --begin;
    std::size_t end = at;
    while (text[end] != 0 && text[end] != u'\n')
        ++end;
    if (end > begin && text[end - 1] == u'\r') --end;
    if (end == begin) return;
    error.sourceLine = utf16ToUtf8(std::u16string_view(text + begin, end - begin));
    error.column = static_cast<int>(std::min(at, end) - begin);
}

namespace {

// Spaces up to the column, tabs where the line has tabs, so that the caret lines up in any
// terminal. A character outside the basic plane takes two units but one place.
std::string caretLine(const CompileError& error) {
    const std::u16string line = utf8ToUtf16(error.sourceLine);
    std::string caret;
    for (int i = 0; i < error.column && i < static_cast<int>(line.size()); ++i) {
        const char16_t c = line[static_cast<std::size_t>(i)];
        if (c >= 0xDC00 && c <= 0xDFFF) continue;
        caret += c == u'\t' ? '\t' : ' ';
    }
    return caret + "^";
}

}  // namespace

std::string commandLineReport(const CompileError& error) {
    std::string report = error.file;
    if (error.line != kNoLine) report += ":" + std::to_string(error.line);
    report += ": " + error.text() + "\n";
    if (!error.sourceLine.empty()) {
        report += error.sourceLine + "\n";
        if (error.column >= 0) report += caretLine(error) + "\n";
    }
    for (const std::string& note : error.notes)
        report += "note: " + note + "\n";
    return report;
}

}  // namespace zintra
