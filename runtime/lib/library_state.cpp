// The libraries' state of one run.
#include "runtime/lib/library_state.h"

namespace zintra {

namespace {

// Eight draws from the system's entropy source fill the seed sequence, so the generator's state
// rests on more than one 32-bit value.
std::mt19937 seededFromEntropy() {
    std::random_device entropy;
    std::seed_seq seed{entropy(), entropy(), entropy(), entropy(),
                       entropy(), entropy(), entropy(), entropy()};
    return std::mt19937(seed);
}

}  // namespace

LibraryState::LibraryState() : m_random(seededFromEntropy()) {}

RegistryStore& LibraryState::registry() {
    // Opened on first call only, so a run that never uses the registry never opens the store.
    if (!m_registry) m_registry.emplace(RegistryStore::defaultPath());
    return *m_registry;
}

}  // namespace zintra
