// registry.reg.lock: opened without following links and without blocking,
// locked by polling so that a noted termination signal ends the wait, and
// checked after locking to be the file its name stands for.
#include "registry/registry_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "core/file_identity.h"
#include "core/host_shortfall.h"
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

// A descriptor that only names a file, closed when it goes.
struct HeldName {
  explicit HeldName(int opened) : fd(opened) {}
  ~HeldName() {
    if (fd >= 0) close(fd);
  }
  HeldName(const HeldName&) = delete;
  HeldName& operator=(const HeldName&) = delete;
  int fd;
};

}  // namespace

RegistryLock::~RegistryLock() { Close(); }

void RegistryLock::Close() {
  if (fd_ >= 0) close(fd_);  // closing drops the flock
  fd_ = -1;
}

LONG RegistryLock::Open(bool exclusive) {
  const int root = MachineRootFd();
  if (root < 0) return ERROR_CANTOPEN;
  // The name is looked at through a descriptor that opens nothing: a device
  // node or FIFO of that name is never opened, only a regular file is.
  constexpr int kFlags = O_NOCTTY | O_CLOEXEC;
  HeldName named(openat(root, kRegistryLockName, O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (named.fd < 0 && errno == ENOENT) {
    fd_ = OpenWaitingForLeaseBreak(root, kRegistryLockName,
                                   O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | kFlags, 0644);
    if (fd_ >= 0) return ERROR_SUCCESS;
    if (errno == EEXIST) return Open(exclusive);  // made by another meanwhile
    if (errno == EROFS && !exclusive) return ERROR_SUCCESS;
    NoteIfHostShortage(errno);
    return ERROR_REGISTRY_IO_FAILED;
  }
  struct stat status;
  if (named.fd < 0 || g_registrySyscalls.fstat(named.fd, &status) != 0 ||
      !S_ISREG(status.st_mode)) {
    if (named.fd < 0) NoteIfHostShortage(errno);
    return ERROR_REGISTRY_IO_FAILED;
  }
  // That very file opened for use, through our own descriptor of it.
  char self[64];
  snprintf(self, sizeof self, "/proc/self/fd/%d", named.fd);
  fd_ = OpenWaitingForLeaseBreak(AT_FDCWD, self, O_RDWR | kFlags);
  if (fd_ < 0 && (errno == EACCES || errno == EROFS)) {
    fd_ = OpenWaitingForLeaseBreak(AT_FDCWD, self, O_RDONLY | kFlags);
  }
  if (fd_ < 0) {
    NoteIfHostShortage(errno);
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
    const bool lookedAt = g_registrySyscalls.fstat(fd_, &held) == 0 &&
                          g_registrySyscalls.fstatat(MachineRootFd(), kRegistryLockName, &named,
                                                     AT_SYMLINK_NOFOLLOW) == 0;
    if (lookedAt && SameFile(held, named)) return ERROR_SUCCESS;
    Close();
    // Only a name removed or made anew is waited for again; a look that fails
    // otherwise fails the call.
    if (!lookedAt && errno != ENOENT) {
      NoteIfHostShortage(errno);
      return ERROR_REGISTRY_IO_FAILED;
    }
    EndIfTerminationPending();
  }
}
