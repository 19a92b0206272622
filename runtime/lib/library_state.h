// The state the built-in libraries keep between calls during one run. The runtime owns one and
// ends it after the applet thread: the open files are flushed and closed first, then the
// registry is closed. Only the applet thread uses it.
#pragma once

#include <cstdint>
#include <optional>
#include <random>

#include "platform/registry_store.h"
#include "runtime/lib/drawing_state.h"
#include "runtime/lib/file_table.h"

namespace zintra {

class LibraryState {
  public:
    LibraryState();
    LibraryState(const LibraryState&) = delete;
    LibraryState& operator=(const LibraryState&) = delete;

    FileTable& files() { return m_files; }
    // The registry store, opened at its default path (ZINTRA_REGISTRY, else the user's
    // configuration folder) on first use.
    RegistryStore& registry();
    // The pseudo-random source: seeded once from the system's entropy, so every run draws
    // another sequence and no applet can seed it.
    std::uint32_t drawRandom() { return static_cast<std::uint32_t>(m_random()); }
    // For tests and the fuzzer only, so that a run's draws can be repeated: nothing an applet
    // does can reach it.
    void seedRandom(std::uint32_t seed) { m_random.seed(seed); }
    // The graphics library's pen, brush, colours and font.
    DrawingState& drawing() { return m_drawing; }

  private:
    // Members end in reverse order: the drawing state, the files, then the registry.
    std::optional<RegistryStore> m_registry;
    std::mt19937 m_random;
    FileTable m_files;
    DrawingState m_drawing;
};

}  // namespace zintra
