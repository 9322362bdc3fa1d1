// Whether a file of the machine is in use, as Windows refuses to delete it.
#ifndef MARLUN_HOSTED_FILE_IN_USE_H
#define MARLUN_HOSTED_FILE_IN_USE_H

#include <sys/stat.h>

// The running program's own image (same device and inode as /proc/self/exe).
bool IsRunningImage(const struct stat& status);

// An flock, fcntl or open-file-description lock held on the open file by
// another process.
bool IsLockedByAnotherProcess(int fd);

// The host process's current directory (same device and inode).
bool IsHostCurrentDirectory(const struct stat& status);

#endif
