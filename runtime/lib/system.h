// The system, sound and shell built-ins: quit, sleep, beep, wave, ticks, exec, runapptime,
// recentdoc, shortcut, debugout and cursorwait.
#pragma once

#include <string>

#include "runtime/engine/builtin_call.h"

namespace zintra {

// How exec carries out a verb on a file, after the texts were cut to the platform's buffers.
enum class ExecAction { StartProgram, OpenWithDesktop, Refuse };
ExecAction execActionFor(std::u16string_view verb, const std::string& mappedFile);

void registerSystemBuiltins(HandlerTable& table);

}  // namespace zintra
