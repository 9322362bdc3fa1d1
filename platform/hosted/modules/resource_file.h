// Finds one resource in a compiled resource file (.res): a run of entries, each
// a header (sizes, type, name, language) followed by its DWORD-aligned data.
#ifndef MARLUN_HOSTED_RESOURCE_FILE_H
#define MARLUN_HOSTED_RESOURCE_FILE_H

#include <stddef.h>

#include "win32.h"

constexpr WORD kDialogResourceType = 5;  // RT_DIALOG

struct ResourceData {
  const unsigned char* bytes;
  size_t size;
  WORD language;
};

// The data of the resource of the given type whose name is `name`: an integer
// resource (MAKEINTRESOURCE or "#101") or a name matched without regard to case.
// Prefers US English (1033) when the resource exists in several languages.
bool FindResourceData(const unsigned char* file, size_t fileSize, WORD type, LPCSTR name,
                      ResourceData* result);

#endif
