// registry.reg on disk: the flock on registry.reg.lock beside it, loading
// (reusing the last parse while the file is unchanged) and the crash-safe
// replace. Both files are found in the open machine folder, never through a
// link, and opened without blocking. Answers carry Windows error codes.
#ifndef MARLUN_HOSTED_REGISTRY_FILE_H
#define MARLUN_HOSTED_REGISTRY_FILE_H

#include <stddef.h>
#include <sys/stat.h>

#include "registry/registry_edit.h"
#include "registry/registry_parse.h"
#include "win32_base.h"

// The largest registry.reg that is read; a larger one is a store that can't be
// held in memory (a parse needs the file and about as much again).
constexpr size_t kMaxRegistryBytes = size_t{1} << 30;

// Holds the registry lock while it lives.
class RegistryLock {
 public:
  RegistryLock() = default;
  ~RegistryLock();
  RegistryLock(const RegistryLock&) = delete;
  RegistryLock& operator=(const RegistryLock&) = delete;

  // Shared for reading, exclusive for a read-modify-write. Waits for it,
  // while termination signals still end the process. A shared lock on a
  // read-only machine folder without a lock file is no lock: nobody can
  // change the file there.
  LONG Acquire(bool exclusive);

 private:
  int fd_ = -1;
};

// What the loaded registry.reg was: whether it exists and may be written.
struct RegistryFileFacts {
  bool exists = false;
  bool readOnly = false;  // the owner's write bit is clear, or the folder is mounted read-only
  struct stat status = {};
};

// Loads registry.reg under a held lock. *doc stays valid until the next load.
// A file that does not parse answers ERROR_BADDB; one that is not a regular
// file, is a link, can't be read or is larger than kMaxRegistryBytes answers
// ERROR_CANTREAD.
LONG LoadRegistry(const RegistryDocument** doc, RegistryFileFacts* facts);

// Replaces registry.reg by the edited text under a held exclusive lock: a new
// file in the same folder, flushed, renamed over the old one, and the folder
// flushed. On any failure the old file stays as it was (a folder that will not
// flush gets it back) and no new file is left. deletedValue names the value
// the edit deletes (kNone for a key), so that the kept parse can follow it.
LONG ReplaceRegistry(const RegistryDocument& doc, const RegistryEdit& edit,
                     const RegistryFileFacts& facts, uint32_t deletedValue);

#endif
