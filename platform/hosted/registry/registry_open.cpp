// The registry's opens that wait, bounded, for another process's lease break.
#include "registry/registry_open.h"

#include <errno.h>
#include <fcntl.h>
#include <time.h>

#include "core/termination_signals.h"

namespace {
constexpr long kPollMilliseconds = 5;
}

int OpenWaitingForLeaseBreak(int folder, const char* name, int flags, mode_t mode) {
  for (long waited = 0;; waited += kPollMilliseconds) {
    const int fd = openat(folder, name, flags | O_NONBLOCK, mode);
    if (fd >= 0 || errno != EWOULDBLOCK || waited >= kLeaseBreakWaitMilliseconds) return fd;
    EndIfTerminationPending();
    const timespec pause = {0, kPollMilliseconds * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
}
