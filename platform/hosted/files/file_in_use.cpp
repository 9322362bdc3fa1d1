// Stands for Windows' refusal to delete open files: the running image, files
// another process has open, maps, runs or locks, and current directories.
// The kernel answers for a file at once (a write lease is refused while any
// other descriptor or mapping holds it) on the file systems where a lease
// counts; /proc, which shows only the processes we may look into, is scanned
// elsewhere and for directories. Every doubt answers "in use".
#include "files/file_in_use.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

#include "core/file_identity.h"
#include "core/file_lease.h"
#include "core/host_shortfall.h"

namespace {

// fcntl locks of other processes (open-file-description locks report pid -1);
// a probe that fails counts as a lock.
bool HasForeignRecordLock(int fd) {
  struct flock probe = {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = 0;
  probe.l_len = 0;
  if (fcntl(fd, F_GETLK, &probe) != 0) {
    NoteUncheckedRow();
    return true;
  }
  return probe.l_type != F_UNLCK && probe.l_pid != getpid();
}

// An flock held through any other open file description; the probe lock is
// let go at once.
bool HasForeignFlock(int fd) {
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    flock(fd, LOCK_UN);
    return false;
  }
  if (errno != EWOULDBLOCK) NoteUncheckedRow();
  return true;
}

// A write lease taken and let go at once. Another process opening the file in
// between breaks it, which signals us: SIGURG, ignored by default, instead of
// SIGIO, which would end the process.
LeaseAnswer TryWriteLease(int fd) {
  if (!LeaseCountsFor(fd, g_inUseHostCalls.fstatfs)) return LeaseAnswer::Unavailable;
  if (fcntl(fd, F_SETSIG, SIGURG) != 0) return LeaseAnswer::Unavailable;
  if (g_inUseHostCalls.setLease(fd, F_WRLCK) == 0) {
    g_inUseHostCalls.setLease(fd, F_UNLCK);
    return LeaseAnswer::Granted;
  }
  return errno == EAGAIN ? LeaseAnswer::Refused : LeaseAnswer::Unavailable;
}

// Opening for writing a file that runs gives ETXTBSY, whoever runs it; one
// that another process has leased would have to wait, so it is open there.
Seen IsTextBusy(int fd, bool* leasedElsewhere) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const int writer = open(self.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (writer >= 0) {
    close(writer);
    return Seen::No;
  }
  if (errno == ETXTBSY) return Seen::Yes;
  *leasedElsewhere = errno == EWOULDBLOCK;
  return Seen::Unknown;
}

}  // namespace

bool IsRunningImage(const struct stat& status) {
  struct stat self;
  if (stat("/proc/self/exe", &self) != 0) {
    NoteUncheckedRow();
    return true;
  }
  return SameFile(self, status);
}

bool IsLockedByAnotherProcess(int fd) { return HasForeignRecordLock(fd) || HasForeignFlock(fd); }

DWORD InUseErrorForFile(LeaseAnswer lease, bool textBusy, const ProcessUse& use) {
  if (lease == LeaseAnswer::Granted) return ERROR_SUCCESS;
  if (textBusy || use.running) return ERROR_ACCESS_DENIED;
  if (lease == LeaseAnswer::Refused || use.open || use.mapped) return ERROR_SHARING_VIOLATION;
  return use.unknown ? ERROR_SHARING_VIOLATION : ERROR_SUCCESS;
}

DWORD FileInUseError(int fd, const struct stat& status) {
  if (fd >= 0 && IsLockedByAnotherProcess(fd)) return ERROR_SHARING_VIOLATION;
  const LeaseAnswer lease = fd >= 0 ? TryWriteLease(fd) : LeaseAnswer::Unavailable;
  if (lease == LeaseAnswer::Granted) return ERROR_SUCCESS;
  bool leasedElsewhere = false;
  const Seen busy = fd >= 0 ? IsTextBusy(fd, &leasedElsewhere) : Seen::Unknown;
  // Which kind of use, or whether any at all: the descriptors and mappings
  // where no lease told, the images where the text-busy open could not.
  const bool noLease = lease == LeaseAnswer::Unavailable;
  ProcessUse use;
  if (noLease || busy == Seen::Unknown) {
    use = ScanProcesses(status, ScanFor{noLease, noLease, busy == Seen::Unknown});
  }
  use.open = use.open || leasedElsewhere;
  const DWORD answer = InUseErrorForFile(lease, busy == Seen::Yes, use);
  // Refused only for want of an answer: the host kept the row from being checked.
  const bool seen =
      lease == LeaseAnswer::Refused || busy == Seen::Yes || use.open || use.mapped || use.running;
  if (answer != ERROR_SUCCESS && !seen) NoteUncheckedRow();
  return answer;
}

DWORD DirectoryInUseError(const struct stat& status) {
  const Seen seen = IsCurrentDirectoryOfAProcess(status);
  if (seen == Seen::Unknown) NoteUncheckedRow();
  return seen == Seen::No ? ERROR_SUCCESS : ERROR_SHARING_VIOLATION;
}
