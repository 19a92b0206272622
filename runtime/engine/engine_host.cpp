// The default debug output of an engine host.
#include "runtime/engine/engine_host.h"

#include "platform/debug_output.h"

namespace zintra {

void EngineHost::debugOutput(std::string_view text) {
    zintra::debugOutput(text);
}

void EngineHost::setErrorDetails(std::string) {}

}  // namespace zintra
