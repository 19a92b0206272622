// What the window libraries (graphics, controls, the User menu, file pickers) ask of the host
// beyond Host: the host window and what lies on it. Only a host built with the GUI toolkit has
// these, so the other libraries never reach them and run without the toolkit.
#pragma once

#include <cstdint>

class QMenu;
class QWidget;

namespace zintra {

class ControlList;
class DrawingSurface;
class Machine;

class GuiHost {
  public:
    virtual ~GuiHost() = default;

    // The GUI host of a machine whose handler table holds window library handlers: only such a
    // host is given those handlers, so this fails (std::bad_cast) only on a wiring mistake.
    static GuiHost& of(Machine& machine);

    // The host window, for use on the UI thread only: owner of dialogs and parent of controls.
    // Null when there is no window (a test host).
    virtual QWidget* window() = 0;

    // GUI controls and the User menu; UI thread only, so every call goes through send or post.
    // The applet's controls, which lie over the client area that controlParent gives (null when
    // there is none); the User menu of the menu bar (null when there is none); the whole menu
    // bar shown or hidden (false when it cannot be). command is WM_COMMAND on the host window:
    // wParam's low 16 bits become the command id, Quit, About and Console do what the Program
    // menu does, and notification code 0 (the high 16 bits) queues the command event.
    virtual ControlList& controls() = 0;
    virtual QWidget* controlParent() = 0;
    virtual QMenu* userMenu() = 0;
    virtual bool showMenuBar(bool visible) = 0;
    virtual void command(std::uint32_t wParam) = 0;

    // Graphics: the window surface and the off-screen picture, shared with the UI thread,
    // screen-sized and made before the applet starts.
    virtual DrawingSurface& drawingSurface() = 0;
};

}  // namespace zintra
