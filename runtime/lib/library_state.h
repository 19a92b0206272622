// The state the built-in libraries keep between calls during one run. The runtime owns one and
// ends it after the applet thread: the serial port is closed first (its reader thread joined),
// then the open files are flushed and closed, then the registry is closed. Only the applet
// thread uses it; the serial port's reader touches nothing but the port's own ring.
#pragma once

#include <cstdint>
#include <optional>
#include <random>

#include "platform/registry_store.h"
#include "runtime/lib/file_table.h"
#include "runtime/lib/serial_port.h"

namespace zintra {

class LibraryState {
  public:
    LibraryState();
    LibraryState(const LibraryState&) = delete;
    LibraryState& operator=(const LibraryState&) = delete;

    FileTable& files() { return m_files; }
    SerialPort& serialPort() { return m_serial; }
    // The registry store, opened at its default path (ZINTRA_REGISTRY, else the user's
    // configuration folder) on first use.
    RegistryStore& registry();
    // The pseudo-random source: seeded once from the system's entropy, so every run draws
    // another sequence and no applet can seed it.
    std::uint32_t drawRandom() { return static_cast<std::uint32_t>(m_random()); }
    // For tests and the fuzzer only, so that a run's draws can be repeated: nothing an applet
    // does can reach it.
    void seedRandom(std::uint32_t seed) { m_random.seed(seed); }

  private:
    // Members end in reverse order: the serial port, the files, then the registry.
    std::optional<RegistryStore> m_registry;
    std::mt19937 m_random;
    FileTable m_files;
    SerialPort m_serial;
};

}  // namespace zintra
