// The one place where a library finds the host of the machine it runs on.
#include "runtime/lib/host.h"

#include "runtime/engine/machine.h"

namespace zintra {

Host& Host::of(Machine& machine) {
    return dynamic_cast<Host&>(machine.host());
}

}  // namespace zintra
