// Whether a file or directory of the machine is in use, as Windows refuses to
// delete it: a file another process has open, maps or runs, a directory that
// is another process's current directory. A check that can't answer answers
// "in use" and notes the row as one the host kept from being checked.
#ifndef MARLUN_HOSTED_FILE_IN_USE_H
#define MARLUN_HOSTED_FILE_IN_USE_H

#include <sys/stat.h>
#include <sys/types.h>

#include "files/in_use_host_calls.h"
#include "files/process_scan.h"
#include "win32_base.h"

// The running program's own image (same device and inode as /proc/self/exe).
bool IsRunningImage(const struct stat& status);

// An flock, fcntl or open-file-description lock held on the open file by
// another process.
bool IsLockedByAnotherProcess(int fd);

// What the kernel said to a write lease on a file: it is refused while any
// other descriptor or mapping holds the file, or it runs; some file systems,
// and files of other users, take no lease at all, and on others a lease
// counts for nothing (the lease's file system is not one that breaks it for
// every writer).
enum class LeaseAnswer { Granted, Refused, Unavailable };

// The Windows error for deleting a file in that state, or ERROR_SUCCESS:
// a running image is ERROR_ACCESS_DENIED, a file open or mapped
// ERROR_SHARING_VIOLATION, and so is one whose use could not be told.
// textBusy: opening it for writing gave ETXTBSY.
DWORD InUseErrorForFile(LeaseAnswer lease, bool textBusy, const ProcessUse& use);

// Why Windows would refuse to delete the regular file open as fd (read-only,
// no other descriptor of ours) with that status, or ERROR_SUCCESS. The kernel
// answers through a write lease where it counts; /proc is scanned where it
// can't, and alone when fd is -1 (a file we may not open).
DWORD FileInUseError(int fd, const struct stat& status);

// Why Windows would refuse to remove the empty directory with that status
// for being in use (some process's current directory), or ERROR_SUCCESS.
DWORD DirectoryInUseError(const struct stat& status);

#endif
