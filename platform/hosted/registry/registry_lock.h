// The registry lock: an flock on registry.reg.lock beside registry.reg, taken
// by every read-modify-write of marlun and of any other tool that follows the
// same protocol. The lock counts only while its descriptor is the file that
// bears the lock's name.
#ifndef MARLUN_HOSTED_REGISTRY_LOCK_H
#define MARLUN_HOSTED_REGISTRY_LOCK_H

#include "win32_base.h"

// Holds the registry lock while it lives.
class RegistryLock {
 public:
  RegistryLock() = default;
  ~RegistryLock();
  RegistryLock(const RegistryLock&) = delete;
  RegistryLock& operator=(const RegistryLock&) = delete;

  // Shared for reading, exclusive for a read-modify-write. Waits for it,
  // while termination signals still end the process; a lock file removed or
  // replaced meanwhile is opened anew and waited for. A shared lock on a
  // read-only machine folder without a lock file is no lock: nobody can
  // change the file there.
  LONG Acquire(bool exclusive);

 private:
  // Opens the lock file (made when missing); ERROR_SUCCESS with fd_ -1 for
  // the read-only folder without one.
  LONG Open(bool exclusive);
  void Close();

  int fd_ = -1;
};

#endif
