// registry.reg on disk: the flock on registry.reg.lock beside it, loading
// (reusing the last parse while the file is unchanged) and the crash-safe
// replace. Answers carry Windows error codes.
#ifndef MARLUN_HOSTED_REGISTRY_FILE_H
#define MARLUN_HOSTED_REGISTRY_FILE_H

#include <sys/stat.h>

#include "registry/registry_parse.h"
#include "win32_base.h"

// Holds the registry lock while it lives.
class RegistryLock {
 public:
  RegistryLock() = default;
  ~RegistryLock();
  RegistryLock(const RegistryLock&) = delete;
  RegistryLock& operator=(const RegistryLock&) = delete;

  // Shared for reading, exclusive for a read-modify-write; waits for it.
  LONG Acquire(bool exclusive);

 private:
  int fd_ = -1;
};

// What the loaded registry.reg was: whether it exists and may be written.
struct RegistryFileFacts {
  bool exists = false;
  bool readOnly = false;  // the owner's write bit is clear
  struct stat status = {};
};

// Loads registry.reg under a held lock. *doc stays valid until the next load;
// a file that does not parse answers ERROR_BADDB.
LONG LoadRegistry(const RegistryDocument** doc, RegistryFileFacts* facts);

// Replaces registry.reg by text under a held exclusive lock: a new file in the
// same folder, flushed, renamed over the old one, and the folder flushed. On
// any failure the old file stays as it was and the new one is removed.
LONG ReplaceRegistry(const std::string& text, const RegistryFileFacts& facts);

#endif
