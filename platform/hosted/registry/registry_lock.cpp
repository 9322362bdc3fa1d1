// registry.reg.lock: opened without following links and without blocking,
// locked by polling so that a noted termination signal ends the wait, and
// checked after locking to be the file its name stands for.
#include "registry/registry_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "core/machine_root.h"
#include "core/termination_signals.h"
#include "registry/registry_open.h"
#include "registry/registry_store.h"
#include "registry/registry_syscalls.h"

namespace {

constexpr long kLockPollNanoseconds = 5 * 1000 * 1000;

void PauseForLock() {
  const timespec pause = {0, kLockPollNanoseconds};
  nanosleep(&pause, nullptr);
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

RegistryLock::~RegistryLock() { Close(); }

void RegistryLock::Close() {
  if (fd_ >= 0) close(fd_);  // closing drops the flock
  fd_ = -1;
}

LONG RegistryLock::Open(bool exclusive) {
  const int root = MachineRootFd();
  if (root < 0) return ERROR_CANTOPEN;
  constexpr int kFlags = O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
  fd_ = OpenWaitingForLeaseBreak(root, kRegistryLockName, O_RDWR | O_CREAT | kFlags, 0644);
  if (fd_ < 0 && (errno == EACCES || errno == EROFS)) {
    const int createError = errno;
    fd_ = OpenWaitingForLeaseBreak(root, kRegistryLockName, O_RDONLY | kFlags);
    if (fd_ < 0 && errno == ENOENT && createError == EROFS && !exclusive) return ERROR_SUCCESS;
  }
  struct stat status;
  if (fd_ < 0 || g_registrySyscalls.fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) {
    Close();
    return ERROR_REGISTRY_IO_FAILED;
  }
  return ERROR_SUCCESS;
}

LONG RegistryLock::Acquire(bool exclusive) {
  for (;;) {
    const LONG opened = Open(exclusive);
    if (opened != ERROR_SUCCESS || fd_ < 0) return opened;
    while (flock(fd_, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR) {
        Close();
        return ERROR_REGISTRY_IO_FAILED;
      }
      EndIfTerminationPending();
      PauseForLock();
    }
    // A lock on a file that no longer bears the name orders nothing: another
    // tool may hold the file that does.
    struct stat held;
    struct stat named;
    if (g_registrySyscalls.fstat(fd_, &held) == 0 &&
        g_registrySyscalls.fstatat(MachineRootFd(), kRegistryLockName, &named,
                                   AT_SYMLINK_NOFOLLOW) == 0 &&
        SameFile(held, named)) {
      return ERROR_SUCCESS;
    }
    Close();
    EndIfTerminationPending();
  }
}
