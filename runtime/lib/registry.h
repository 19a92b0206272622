// The registry built-ins: regwstr, regwint, regrstr, regrint.
#pragma once

#include <cstdint>

#include "runtime/engine/builtin_call.h"

namespace zintra {

// The platform's root key for an applet's root code 0..3; any other code gives the null root.
std::uint32_t registryRootForCode(std::int32_t code);

void registerRegistryBuiltins(HandlerTable& table);

}  // namespace zintra
