// The engine host of the tests: it records what the engine and the built-ins ask of it instead of
// showing anything; and a readable description of a Value.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/engine/engine_host.h"
#include "runtime/engine/value.h"

namespace zintra::test {

class RecordingHost : public EngineHost {
  public:
    void runtimeError(std::optional<std::string_view> message) override;
    void fatalAlert(std::string_view message) override;
    void debugOutput(std::string_view text) override;

    std::vector<std::string> errors;  // "<no message>" for the procedure without one
    std::vector<std::string> fatalAlerts;
    std::vector<std::string> messages;  // errors and fatal alerts together, in order
    std::vector<std::string> debugLines;
};

// "int 5", "char -56", "float 4.5", "string \"abc\"" (UTF-8), "null string", "none", "return 3",
// "link 2".
std::string describe(const Value& v);

}  // namespace zintra::test
