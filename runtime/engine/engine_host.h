// What the engine asks of the program that hosts it: the runtime error procedure, the fatal
// alert and the debug output. The Qt host implements it; tests use a recording stand-in.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zintra {

class EngineHost {
  public:
    virtual ~EngineHost() = default;

    // The runtime error procedure, called on the applet thread: show the message (UTF-8) in the
    // alert box when there is one, then shut the runtime down. It returns to its caller; the
    // engine has already cleared its run flag, so the interpreter runs no further instruction.
    virtual void runtimeError(std::optional<std::string_view> message) = 0;

    // The fatal alert ("Running out memory", "Fail to allocate memory"): show the message, then
    // end the program with exit code 0 without the shutdown procedure. The engine stops itself.
    virtual void fatalAlert(std::string_view message) = 0;

    // Where the error or alert reported next happened ("in F at FILE:LINE" and the calls that led
    // there, a line each), when the applet's line table is known; kept for that one report.
    // By default it is dropped.
    virtual void setErrorDetails(std::string details);

    // A line for the platform's debug output. By default it goes to the platform's debug output.
    virtual void debugOutput(std::string_view text);
};

}  // namespace zintra
