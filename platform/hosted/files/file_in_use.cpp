// Stands for Windows' refusal to delete open files: the running image, files
// locked by other processes, and the current directory.
#include "files/file_in_use.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// fcntl locks of other processes (open-file-description locks report pid -1).
bool HasForeignRecordLock(int fd) {
  struct flock probe = {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = 0;
  probe.l_len = 0;
  if (fcntl(fd, F_GETLK, &probe) != 0) return false;
  return probe.l_type != F_UNLCK && probe.l_pid != getpid();
}

// An flock held through any other open file description; the probe lock is
// let go at once.
bool HasForeignFlock(int fd) {
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    flock(fd, LOCK_UN);
    return false;
  }
  return errno == EWOULDBLOCK;
}

}  // namespace

bool IsRunningImage(const struct stat& status) {
  struct stat image;
  return stat("/proc/self/exe", &image) == 0 && SameFile(image, status);
}

bool IsLockedByAnotherProcess(int fd) { return HasForeignRecordLock(fd) || HasForeignFlock(fd); }

bool IsHostCurrentDirectory(const struct stat& status) {
  struct stat here;
  return stat(".", &here) == 0 && SameFile(here, status);
}
