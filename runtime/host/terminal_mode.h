// A terminal's line mode while the applet waits for a key: no echo and no line buffering, so
// each key reaches the program as it is pressed, with the signal keys (Ctrl+C) left working.
// The settings found at the first switch are put back when the wait ends, by the teardown, and
// at exit, whichever comes first.
#pragma once

namespace zintra {

// Nothing happens when fd is no terminal.
void enterKeyMode(int fd);
// The saved settings back; safe to call at any time, also more than once.
void restoreTerminalMode();

}  // namespace zintra
