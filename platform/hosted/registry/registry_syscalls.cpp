// The system's own calls behind the registry's table of them.
#include "registry/registry_syscalls.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace {

int SetLease(int fd, int type) { return fcntl(fd, F_SETLEASE, type); }
int GetLease(int fd) { return fcntl(fd, F_GETLEASE); }

}  // namespace

RegistrySyscalls g_registrySyscalls = {::fstat,    ::fstatat, ::faccessat, ::fsync,  ::linkat,
                                       ::renameat, SetLease,  GetLease,    ::fstatfs};
