// The face the runtime shows the user: message boxes and the input window in window mode, the
// terminal in console mode. Called on the applet thread (and for start-up notices on the UI
// thread); every call returns once the user has answered.
#pragma once

#include <string>
#include <string_view>

#include "runtime/lib/message_box_style.h"

namespace zintra {

// The most characters an answer typed into gets or a prompt keeps.
inline constexpr std::size_t kInputTextLimit = 255;

class Frontend {
  public:
    virtual ~Frontend() = default;

    // A plain message box owned by the host window (the command-line help, "Unknown File
    // Format", the out-of-memory dialog).
    virtual void notice(std::u16string_view text, std::u16string_view caption, BoxIcon icon) = 0;
    // The alert box: the host window made visible, caption "ALERT", the warning icon. Details
    // (where an error happened, a line each; may be empty) go in the box's "Details" part or
    // under the alert on the terminal.
    virtual void alert(std::u16string_view text, std::u16string_view details) = 0;
    // A message box with buttons; BoxAnswer::None when it ended without an answer (shutdown).
    virtual BoxAnswer ask(std::u16string_view text, std::u16string_view caption,
                          BoxStyle style) = 0;
    // The input window of gets; the text typed, at most 255 characters.
    virtual std::u16string readLine(std::u16string_view prompt) = 0;
    // The console text has changed.
    virtual void consoleChanged() = 0;
    // The applet is about to wait (for an event, a sleep): what it printed must be out by now.
    virtual void flushConsole() {}
};

}  // namespace zintra
