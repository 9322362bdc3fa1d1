// The system's own calls behind the registry's table of them.
#include "registry/registry_syscalls.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include "core/file_lease.h"

RegistrySyscalls g_registrySyscalls = {::fstat,    ::fstatat,    ::faccessat, ::fsync,  ::linkat,
                                       ::renameat, SetFileLease, FileLeaseOf, ::fstatfs};
