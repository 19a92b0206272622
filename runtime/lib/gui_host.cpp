// The one place where a window library finds the GUI host of the machine it runs on.
#include "runtime/lib/gui_host.h"

#include "runtime/engine/machine.h"

namespace zintra {

GuiHost& GuiHost::of(Machine& machine) {
    return dynamic_cast<GuiHost&>(machine.host());
}

}  // namespace zintra
