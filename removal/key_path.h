// Opens a registry key written as one text: "HKLM\Sub\Key", one level at a time.
#ifndef MARLUN_REMOVAL_KEY_PATH_H
#define MARLUN_REMOVAL_KEY_PATH_H

#include "win32.h"

// Every level is opened with full access. Returns the deepest key, owned by
// the caller, or null when the root is unknown, a name is longer than 1023
// characters or a level does not open; keys opened on the way are closed.
HKEY OpenKeyPath(const char* keyPath);

#endif
