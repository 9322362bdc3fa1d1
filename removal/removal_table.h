// The package's fixed list of removals: what each row removes and in which order.
#ifndef MARLUN_REMOVAL_REMOVAL_TABLE_H
#define MARLUN_REMOVAL_REMOVAL_TABLE_H

#include <stdint.h>

enum class EntryKind : uint32_t {
  File = 0,             // the file at the expanded path template
  Directory = 1,        // the directory at the expanded template, if empty
  RegistryKey = 2,      // subkey `name` of the key at key path `target`
  RegistryValue = 3,    // value `name` of the key at key path `target`
  DesktopShortcut = 4,  // desktop directory + `target` + ".lnk"
};

struct RemovalEntry {
  EntryKind kind;
  const char* target;
  const char* name;  // empty for File, Directory and DesktopShortcut
};

constexpr unsigned kRemovalTableSize = 53;

extern const RemovalEntry RemovalTable[kRemovalTableSize];

#endif
