// The serial port built-ins (seropen, seropenex, serclose, sersend, serrecv, serdata).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/engine/builtin_call.h"

namespace zintra {

void registerSerialBuiltins(HandlerTable& table);

// The device of a port name as applets write it: its first five characters must read "COMn:"
// (any case, n a digit); the device is then $ZINTRA_COMn when set and not empty, else
// /dev/ttyS(n-1). Nothing for any other name, and for COM0: without its variable.
std::optional<std::string> serialDevicePath(std::u16string_view port);

}  // namespace zintra
