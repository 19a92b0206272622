// Console mode's frontend: the console text goes to standard output as it grows, alerts and
// questions to standard error, answers come from standard input as whole lines.
#pragma once

#include <cstdio>

#include "runtime/host/frontend.h"
#include "runtime/host/shared_text.h"
#include "runtime/host/standard_input.h"

namespace zintra {

class ConsoleFrontend : public Frontend {
  public:
    // The streams are parameters so that tests can use files.
    ConsoleFrontend(const SharedText& console, StandardInput& in, std::FILE* out, std::FILE* err);
    ~ConsoleFrontend() override;

    void notice(std::u16string_view text, std::u16string_view caption, BoxIcon icon) override;
    void alert(std::u16string_view text, std::u16string_view details) override;
    BoxAnswer ask(std::u16string_view text, std::u16string_view caption, BoxStyle style) override;
    std::u16string readLine(std::u16string_view prompt) override;
    void consoleChanged() override;
    void flushConsole() override;

  private:
    void writeConsole(std::u16string_view text);
    void writeError(std::u16string_view text);
    std::string readInputLine();

    const SharedText& m_console;
    StandardInput& m_in;
    std::FILE* m_out;
    std::FILE* m_err;
    SharedText::Cursor m_cursor;
    // A "\r" at the end of what was written so far: it becomes part of a "\r\n" if the next
    // append starts with "\n".
    bool m_carriageReturnHeld = false;
    // Written through at once to a terminal; into a pipe or a file the C library's buffer
    // gathers the lines, and is flushed when the applet waits, writes to standard error or ends,
    // and by the runtime at least every 100 ms.
    bool m_flushEachChange = false;
};

}  // namespace zintra
