// The operating-system calls through which registry.reg's lock, its
// crash-safe replace and its kept parse reach the file system, gathered in one
// table: a test replaces an entry to make a call fail or answer otherwise, and
// puts it back. Nothing else of the registry calls these directly.
#ifndef MARLUN_HOSTED_REGISTRY_SYSCALLS_H
#define MARLUN_HOSTED_REGISTRY_SYSCALLS_H

#include <sys/stat.h>
#include <sys/statfs.h>

struct RegistrySyscalls {
  int (*fstat)(int fd, struct stat* status);
  int (*fstatat)(int folder, const char* name, struct stat* status, int flags);
  int (*faccessat)(int folder, const char* name, int mode, int flags);
  int (*fsync)(int fd);
  int (*linkat)(int fromFolder, const char* from, int toFolder, const char* to, int flags);
  int (*renameat)(int fromFolder, const char* from, int toFolder, const char* to);
  int (*setLease)(int fd, int type);              // fcntl F_SETLEASE: F_RDLCK or F_UNLCK
  int (*getLease)(int fd);                        // fcntl F_GETLEASE
  int (*fstatfs)(int fd, struct statfs* status);  // which file system: does a lease count there
};

// The table in use; it starts with the system's own calls.
extern RegistrySyscalls g_registrySyscalls;

#endif
