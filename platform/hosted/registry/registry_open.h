// Opens the registry's files as Windows opens a file another process holds
// an oplock on: the holder's lease is broken and its answer waited for, for
// at most kLeaseBreakWait; a noted termination signal ends the wait. The open
// never blocks: a FIFO or a lease that is never given up can't hang a call.
#ifndef MARLUN_HOSTED_REGISTRY_OPEN_H
#define MARLUN_HOSTED_REGISTRY_OPEN_H

#include <sys/types.h>

constexpr long kLeaseBreakWaitMilliseconds = 5000;

// openat(folder, name, flags | O_NONBLOCK, mode), again every 5 ms while
// another process's lease is being broken; -1 and errno (EWOULDBLOCK once
// the wait is over).
int OpenWaitingForLeaseBreak(int folder, const char* name, int flags, mode_t mode = 0);

#endif
