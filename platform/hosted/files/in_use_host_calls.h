// The host calls behind the in-use checks, gathered in one table that tests
// replace entries of (a lease refused, a file system of another type, a
// /proc of their own making).
#ifndef MARLUN_HOSTED_IN_USE_HOST_CALLS_H
#define MARLUN_HOSTED_IN_USE_HOST_CALLS_H

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>

struct InUseHostCalls {
  int (*setLease)(int fd, int leaseType);  // fcntl(F_SETLEASE)
  int (*fstatfs)(int fd, struct statfs* status);
  int (*statx)(int dir, const char* path, int flags, unsigned mask, struct statx* status);
  const char* procFolder;  // where the processes are listed
};
extern InUseHostCalls g_inUseHostCalls;

#endif
