// Whether a file or directory of the machine is in use, as Windows refuses to
// delete it: a file another process has open, maps or runs, a directory that
// is another process's current directory.
#ifndef MARLUN_HOSTED_FILE_IN_USE_H
#define MARLUN_HOSTED_FILE_IN_USE_H

#include <sys/stat.h>
#include <sys/types.h>

#include "win32_base.h"

// The running program's own image (same device and inode as /proc/self/exe).
bool IsRunningImage(const struct stat& status);

// An flock, fcntl or open-file-description lock held on the open file by
// another process.
bool IsLockedByAnotherProcess(int fd);

// What the kernel said to a write lease on a file: it is refused while any
// other descriptor or mapping holds the file, or it runs; some file systems,
// and files of other users, take no lease at all.
enum class LeaseAnswer { Granted, Refused, Unavailable };

// What the processes that /proc shows hold of a file (ourselves left out).
struct ProcessUse {
  bool open = false;     // a descriptor
  bool mapped = false;   // a mapping
  bool running = false;  // the image of a process
};

// The Windows error for deleting a file in that state, or ERROR_SUCCESS:
// a running image is ERROR_ACCESS_DENIED, a file open or mapped
// ERROR_SHARING_VIOLATION. textBusy: opening it for writing gave ETXTBSY.
DWORD InUseErrorForFile(LeaseAnswer lease, bool textBusy, const ProcessUse& use);

// Why Windows would refuse to delete the regular file open as fd (read-only,
// no other descriptor of ours) with that status, or ERROR_SUCCESS. The kernel
// answers through a write lease; /proc is scanned only where it can't, and
// alone when fd is -1 (a file we may not open).
DWORD FileInUseError(int fd, const struct stat& status);

// The current directory of this process or of another that /proc shows.
bool IsCurrentDirectoryOfAProcess(const struct stat& status);

// The host calls behind the checks, for tests to replace.
struct InUseHostCalls {
  int (*setLease)(int fd, int leaseType);  // fcntl(F_SETLEASE)
  const char* procFolder;                  // where the processes are listed
};
extern InUseHostCalls g_inUseHostCalls;

#endif
