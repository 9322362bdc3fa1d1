// The padded registry: the standard install's registry.reg behind filler keys.
#include "padded_registry.h"

#include "machine_folder.h"
#include "registry_generated_files.h"

std::string RegistryOfSize(size_t bytes) { return PaddedRegistry(StandardRegistryText(), bytes); }
