// Console mode's frontend.
#include "runtime/host/console_frontend.h"

#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/code_page.h"

namespace zintra {

namespace {

void write(std::FILE* stream, const std::string& bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
}

bool isSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

// One character of the Basic Multilingual Plane, surrogates aside, as UTF-8; returns the end.
char* putUtf8(char* out, char16_t c) {
    if (c < 0x80) {
        *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *out++ = static_cast<char>(0xC0 | (c >> 6));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out++ = static_cast<char>(0xE0 | (c >> 12));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// "\r\n" becomes "\n"; a lone "\r" stays. Text with surrogates goes through the full encoder,
// which pairs them (and replaces a lone one) as everywhere else in the program.
std::string withUnixLineEnds(std::u16string_view text, bool& carriageReturnHeld) {
    if (std::any_of(text.begin(), text.end(), isSurrogate)) {
        std::u16string lines;
        for (char16_t c : text) {
            if (carriageReturnHeld && c != u'\n') lines.push_back(u'\r');
            carriageReturnHeld = c == u'\r';
            if (!carriageReturnHeld) lines.push_back(c);
        }
        return utf16ToUtf8(lines);
    }
    std::string out(3 * text.size() + 1, '\0');  // at most three bytes a character, and a "\r"
    char* end = out.data();
    for (char16_t c : text) {
        if (carriageReturnHeld && c != u'\n') *end++ = '\r';
        carriageReturnHeld = c == u'\r';
        if (!carriageReturnHeld) end = putUtf8(end, c);
    }
    out.resize(static_cast<std::size_t>(end - out.data()));
    return out;
}

}  // namespace

ConsoleFrontend::ConsoleFrontend(const SharedText& console, StandardInput& in, std::FILE* out,
                                 std::FILE* err)
    : m_console(console),
      m_in(in),
      m_out(out),
      m_err(err),
      m_flushEachChange(isatty(fileno(out)) != 0) {}

ConsoleFrontend::~ConsoleFrontend() {
    if (m_carriageReturnHeld) std::fputc('\r', m_out);
    std::fflush(m_out);
}

void ConsoleFrontend::notice(std::u16string_view text, std::u16string_view, BoxIcon) {
    writeError(text);
    writeError(u"\n");
}

void ConsoleFrontend::alert(std::u16string_view text, std::u16string_view details) {
    writeError(u"ALERT: ");
    writeError(text);
    writeError(u"\n");
    // Each line of the details indented under the alert.
    while (!details.empty()) {
        const std::size_t newline = details.find(u'\n');
        writeError(u"  ");
        writeError(details.substr(0, newline));
        writeError(u"\n");
        details.remove_prefix(newline == std::u16string_view::npos ? details.size() : newline + 1);
    }
}

BoxAnswer ConsoleFrontend::ask(std::u16string_view text, std::u16string_view caption,
                               BoxStyle style) {
    writeError(caption);
    writeError(u": ");
    writeError(text);
    write(m_err, " " + std::string(buttonHint(style.buttons)) + "\n");
    return answerFromLine(readInputLine(), style.buttons);
}

std::u16string ConsoleFrontend::readLine(std::u16string_view prompt) {
    writeError(prompt);
    std::u16string line = utf8ToUtf16(readInputLine());
    if (line.size() > kInputTextLimit) line.resize(kInputTextLimit);
    return line;
}

void ConsoleFrontend::consoleChanged() {
    const SharedText::Change change = m_console.changeSince(m_cursor);
    if (change.text.empty()) return;
    write(m_out, withUnixLineEnds(change.text, m_carriageReturnHeld));
    if (m_flushEachChange) std::fflush(m_out);
}

void ConsoleFrontend::flushConsole() {
    std::fflush(m_out);
}

void ConsoleFrontend::writeError(std::u16string_view text) {
    // What the applet printed comes first, as it would on one screen.
    std::fflush(m_out);
    write(m_err, utf16ToUtf8(text));
    std::fflush(m_err);
}

// Only what an answer can hold is kept: 255 characters of UTF-16 take at most three bytes each
// in UTF-8. The rest of the line is read and dropped, so an endless line (/dev/zero) costs no
// memory.
std::string ConsoleFrontend::readInputLine() {
    return m_in.readLine(3 * kInputTextLimit);
}

}  // namespace zintra
