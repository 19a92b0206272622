// What the applet fuzz targets share: a machine with only harmless built-ins, run under a
// watchdog so that an applet that never ends is stopped after a few milliseconds.
#pragma once

#include <cstdint>
#include <span>

namespace zintra::fuzz {

// Loads the bytes into a fresh machine and runs them until Halt, an error or the watchdog.
// Strings and math are the real libraries; every other built-in (windows, events, files,
// serial port, registry, sound, shell) only pops its arguments and answers int 0, so that
// nothing outside the process is touched and nothing blocks.
void loadAndRun(std::span<const std::uint8_t> applet);

// Runs the bytes twice, translated into register operations and with every instruction alone,
// from the same random seed and with the clock readers answering 0. When both runs end by
// themselves (neither the watchdog nor the memory limit stopped them), their outcomes, messages
// and global cells must agree; a difference aborts the process, which libFuzzer reports as a
// finding.
void runBothWaysAndCompare(std::span<const std::uint8_t> applet);

}  // namespace zintra::fuzz
