// fsync failing through the registry's table of system calls.
#include "failing_fsync.h"

#include <errno.h>
#include <sys/stat.h>

#include "registry/registry_syscalls.h"

namespace {

FsyncTarget g_target = FsyncTarget::RegularFile;
int (*g_realFsync)(int) = nullptr;
int g_failed = 0;

bool IsTarget(int fd) {
  struct stat status;
  if (fstat(fd, &status) != 0) return false;
  return g_target == FsyncTarget::Directory ? S_ISDIR(status.st_mode) : S_ISREG(status.st_mode);
}

int FsyncFailingOnTarget(int fd) {
  if (IsTarget(fd)) {
    ++g_failed;
    errno = EIO;
    return -1;
  }
  return g_realFsync(fd);
}

}  // namespace

FailingFsync::FailingFsync(FsyncTarget target) {
  g_target = target;
  g_realFsync = Real().fsync;
  g_registrySyscalls.fsync = FsyncFailingOnTarget;
}

int FailedFsyncCount() { return g_failed; }
