// The system's own calls behind the in-use checks' table.
#include "files/in_use_host_calls.h"

namespace {

int SetLease(int fd, int leaseType) { return fcntl(fd, F_SETLEASE, leaseType); }

}  // namespace

InUseHostCalls g_inUseHostCalls = {SetLease, ::fstatfs, ::statx, "/proc"};
