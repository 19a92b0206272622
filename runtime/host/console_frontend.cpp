// Console mode's frontend.
#include "runtime/host/console_frontend.h"

#include <QByteArray>
#include <QString>

#include "runtime/host/input_window.h"

namespace zintra {

namespace {

QByteArray utf8(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())).toUtf8();
}

void write(std::FILE* stream, const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
}

// "\r\n" becomes "\n"; a lone "\r" stays.
QByteArray withUnixLineEnds(std::u16string_view text, bool& carriageReturnHeld) {
    QString out;
    out.reserve(static_cast<qsizetype>(text.size()) + 1);
    for (char16_t c : text) {
        if (carriageReturnHeld && c != u'\n') out.append(QChar(u'\r'));
        carriageReturnHeld = c == u'\r';
        if (!carriageReturnHeld) out.append(QChar(c));
    }
    return out.toUtf8();
}

}  // namespace

ConsoleFrontend::ConsoleFrontend(const SharedText& console, std::FILE* in, std::FILE* out,
                                 std::FILE* err)
    : m_console(console), m_in(in), m_out(out), m_err(err) {}

ConsoleFrontend::~ConsoleFrontend() {
    if (m_carriageReturnHeld) write(m_out, "\r");
    std::fflush(m_out);
}

void ConsoleFrontend::notice(std::u16string_view text, std::u16string_view, BoxIcon) {
    writeError(text);
    writeError(u"\n");
}

void ConsoleFrontend::alert(std::u16string_view text) {
    writeError(u"ALERT: ");
    writeError(text);
    writeError(u"\n");
}

BoxAnswer ConsoleFrontend::ask(std::u16string_view text, std::u16string_view caption,
                               BoxStyle style) {
    writeError(caption);
    writeError(u": ");
    writeError(text);
    write(m_err, " " +
                     QByteArray(buttonHint(style.buttons).data(),
                                static_cast<qsizetype>(buttonHint(style.buttons).size())) +
                     "\n");
    return answerFromLine(readInputLine(), style.buttons);
}

std::u16string ConsoleFrontend::readLine(std::u16string_view prompt) {
    writeError(prompt);
    const QString line = QString::fromUtf8(readInputLine()).left(InputWindow::kTextLimit);
    return {reinterpret_cast<const char16_t*>(line.utf16()), static_cast<std::size_t>(line.size())};
}

void ConsoleFrontend::consoleChanged() {
    const SharedText::Change change = m_console.changeSince(m_cursor);
    if (change.text.empty()) return;
    write(m_out, withUnixLineEnds(change.text, m_carriageReturnHeld));
    std::fflush(m_out);
}

void ConsoleFrontend::writeError(std::u16string_view text) {
    // What the applet printed comes first, as it would on one screen.
    std::fflush(m_out);
    write(m_err, utf8(text));
    std::fflush(m_err);
}

std::string ConsoleFrontend::readInputLine() {
    std::string line;
    int c;
    while ((c = std::fgetc(m_in)) != EOF && c != '\n')
        line.push_back(static_cast<char>(c));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace zintra
