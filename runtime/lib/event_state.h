// The event state the event built-ins report: written and read on the applet thread only, except
// the command id, which the UI thread writes.
#pragma once

#include <atomic>
#include <cstdint>

namespace zintra {

struct EventState {
    int lastEvent = 0;
    std::uint16_t penX = 0;
    std::uint16_t penY = 0;
    std::uint16_t key = 0;
    std::uint32_t timerId = 0;
    std::atomic<std::uint32_t> commandId{0};
};

}  // namespace zintra
