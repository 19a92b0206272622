// The file-type association as the original wrote it: eight default values under
// HKEY_CLASSES_ROOT, which applets may read through the registry built-ins.
#pragma once

#include "platform/registry_store.h"

namespace zintra {

// Writes the eight values in their order. Every write is attempted whatever became of the ones
// before it, and nothing is reported.
void writeRegistryAssociation(RegistryStore& store);

}  // namespace zintra
