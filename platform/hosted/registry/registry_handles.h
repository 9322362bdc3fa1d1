// The hosted registry's key handles: each names a key by its path, so that
// every call finds the key anew in the file as it is then.
#ifndef MARLUN_HOSTED_REGISTRY_HANDLES_H
#define MARLUN_HOSTED_REGISTRY_HANDLES_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "win32_registry.h"

struct KeyPath {
  uint32_t root = 0;               // a RegistryRoot
  std::vector<std::string> names;  // the subkeys below the root
};

// Registers a new handle for the key, opened with the given access.
HKEY NewKeyHandle(const KeyPath& path, REGSAM access);

// The key and access of an open handle or a predefined root (full access);
// false for anything else.
bool FindKeyHandle(HKEY key, KeyPath* path, REGSAM* access);

// Closes an open handle; predefined roots close without effect. False for a
// handle that is neither.
bool CloseKeyHandle(HKEY key);

// How many handles are open now (predefined roots are never counted).
size_t HostedOpenKeyCount();

#endif
