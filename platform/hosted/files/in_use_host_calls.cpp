// The system's own calls behind the in-use checks' table.
#include "files/in_use_host_calls.h"

#include "core/file_lease.h"

InUseHostCalls g_inUseHostCalls = {SetFileLease, ::fstatfs, ::statx, "/proc"};
