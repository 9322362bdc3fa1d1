// registry.reg and its companions in the machine folder, and what a load
// learns of the file for the change that may follow.
#ifndef MARLUN_HOSTED_REGISTRY_STORE_H
#define MARLUN_HOSTED_REGISTRY_STORE_H

#include <stddef.h>
#include <sys/stat.h>

constexpr char kRegistryFileName[] = "registry.reg";
constexpr char kRegistryLockName[] = "registry.reg.lock";

// The largest registry.reg that is read; a larger one is a store that can't be
// held in memory (a parse needs the file and about as much again).
constexpr size_t kMaxRegistryBytes = size_t{1} << 30;

inline bool RegistrySizeReadable(long long size) {
  return size >= 0 && static_cast<unsigned long long>(size) <= kMaxRegistryBytes;
}

// What the loaded registry.reg was: whether it exists and may be changed.
struct RegistryFileFacts {
  bool exists = false;
  // The owner's write bit is clear (Windows refuses an administrator too), or
  // the running user may not write the file or the folder it is replaced in.
  bool readOnly = false;
  struct stat status = {};
};

#endif
