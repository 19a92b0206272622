// The event, timer and screen-size built-ins (rows 9 to 22, 29 and 30).
#pragma once

#include "runtime/engine/builtin_call.h"

namespace zintra {

class HostRuntime;

// One step of the event translation: take the oldest event (waiting for one if asked), update
// the event state and return its code. With wait, a cleared run flag ends the wait and the
// last event code comes back without anything taken; without, an empty queue gives 0.
int takeEvent(HostRuntime& runtime, bool wait);

void registerEventBuiltins(HandlerTable& table);

}  // namespace zintra
