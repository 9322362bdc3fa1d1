// fsync with injected failures; the real flush is made by the system call.
#include "failing_fsync.h"

#include <errno.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

bool g_failing = false;
FsyncTarget g_target = FsyncTarget::RegularFile;
int g_failed = 0;

bool IsTarget(int fd) {
  struct stat status;
  if (fstat(fd, &status) != 0) return false;
  return g_target == FsyncTarget::Directory ? S_ISDIR(status.st_mode) : S_ISREG(status.st_mode);
}

}  // namespace

FailingFsync::FailingFsync(FsyncTarget target) {
  g_target = target;
  g_failing = true;
}

FailingFsync::~FailingFsync() { g_failing = false; }

int FailedFsyncCount() { return g_failed; }

extern "C" int fsync(int fd) {
  if (g_failing && IsTarget(fd)) {
    ++g_failed;
    errno = EIO;
    return -1;
  }
  return static_cast<int>(syscall(SYS_fsync, fd));
}
