// Stands for Windows' refusal to delete open files: the running image, files
// another process has open, maps, runs or locks, and current directories.
// The kernel answers for a file at once (a write lease is refused while any
// other descriptor or mapping holds it); /proc, which shows only the processes
// we may look into, is scanned where no lease can be taken, and for directories.
#include "files/file_in_use.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>

namespace {

int SetLease(int fd, int leaseType) { return fcntl(fd, F_SETLEASE, leaseType); }

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// fcntl locks of other processes (open-file-description locks report pid -1).
bool HasForeignRecordLock(int fd) {
  struct flock probe = {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = 0;
  probe.l_len = 0;
  if (fcntl(fd, F_GETLK, &probe) != 0) return false;
  return probe.l_type != F_UNLCK && probe.l_pid != getpid();
}

// An flock held through any other open file description; the probe lock is
// let go at once.
bool HasForeignFlock(int fd) {
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    flock(fd, LOCK_UN);
    return false;
  }
  return errno == EWOULDBLOCK;
}

// A write lease taken and let go at once. Another process opening the file in
// between breaks it, which signals us: SIGURG, ignored by default, instead of
// SIGIO, which would end the process.
LeaseAnswer TryWriteLease(int fd) {
  if (fcntl(fd, F_SETSIG, SIGURG) != 0) return LeaseAnswer::Unavailable;
  if (g_inUseHostCalls.setLease(fd, F_WRLCK) == 0) {
    g_inUseHostCalls.setLease(fd, F_UNLCK);
    return LeaseAnswer::Granted;
  }
  return errno == EAGAIN ? LeaseAnswer::Refused : LeaseAnswer::Unavailable;
}

// Opening for writing a file that runs gives ETXTBSY, whoever runs it.
bool IsTextBusy(int fd) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const int writer = open(self.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (writer >= 0) close(writer);
  return writer < 0 && errno == ETXTBSY;
}

bool IsOtherProcess(const char* name, pid_t self) {
  char* end = nullptr;
  const long pid = strtol(name, &end, 10);
  return end != name && *end == '\0' && pid > 0 && pid != self;
}

// Calls visit(pidFolder) for each process /proc lists; visit returns true to stop.
template <typename Visit>
void ForEachProcess(bool includeSelf, Visit visit) {
  DIR* processes = opendir(g_inUseHostCalls.procFolder);
  if (processes == nullptr) return;
  const pid_t self = includeSelf ? 0 : getpid();
  while (const dirent* item = readdir(processes)) {
    if (!IsOtherProcess(item->d_name, self)) continue;
    if (visit(std::string(g_inUseHostCalls.procFolder) + "/" + item->d_name)) break;
  }
  closedir(processes);
}

bool IsSameFileAt(const std::string& path, const struct stat& status) {
  struct stat found;
  return stat(path.c_str(), &found) == 0 && SameFile(found, status);
}

bool HasOpenDescriptor(const std::string& process, const struct stat& status) {
  const std::string folder = process + "/fd";
  DIR* descriptors = opendir(folder.c_str());
  if (descriptors == nullptr) return false;
  bool found = false;
  while (const dirent* item = readdir(descriptors)) {
    if (item->d_name[0] != '.' && IsSameFileAt(folder + "/" + item->d_name, status)) {
      found = true;
      break;
    }
  }
  closedir(descriptors);
  return found;
}

// A line of /proc/<pid>/maps: range, permissions, offset, major:minor (hex), inode.
bool HasMapping(const std::string& process, const struct stat& status) {
  FILE* maps = fopen((process + "/maps").c_str(), "re");
  if (maps == nullptr) return false;
  char line[4096 + 256];
  bool found = false;
  while (!found && fgets(line, sizeof line, maps) != nullptr) {
    unsigned deviceMajor = 0;
    unsigned deviceMinor = 0;
    unsigned long long inode = 0;
    found = sscanf(line, "%*s %*s %*s %x:%x %llu", &deviceMajor, &deviceMinor, &inode) == 3 &&
            inode != 0 && inode == status.st_ino && deviceMajor == major(status.st_dev) &&
            deviceMinor == minor(status.st_dev);
  }
  fclose(maps);
  return found;
}

ProcessUse ScanProcesses(const struct stat& status, bool all) {
  ProcessUse use;
  ForEachProcess(false, [&](const std::string& process) {
    use.running = use.running || IsSameFileAt(process + "/exe", status);
    if (all) {
      use.open = use.open || HasOpenDescriptor(process, status);
      use.mapped = use.mapped || HasMapping(process, status);
    }
    return use.running;
  });
  return use;
}

}  // namespace

InUseHostCalls g_inUseHostCalls = {SetLease, "/proc"};

bool IsRunningImage(const struct stat& status) { return IsSameFileAt("/proc/self/exe", status); }

bool IsLockedByAnotherProcess(int fd) { return HasForeignRecordLock(fd) || HasForeignFlock(fd); }

DWORD InUseErrorForFile(LeaseAnswer lease, bool textBusy, const ProcessUse& use) {
  if (lease == LeaseAnswer::Granted) return ERROR_SUCCESS;
  if (textBusy || use.running) return ERROR_ACCESS_DENIED;
  if (lease == LeaseAnswer::Refused || use.open || use.mapped) return ERROR_SHARING_VIOLATION;
  return ERROR_SUCCESS;
}

DWORD FileInUseError(int fd, const struct stat& status) {
  if (fd < 0)
    return InUseErrorForFile(LeaseAnswer::Unavailable, false, ScanProcesses(status, true));
  if (IsLockedByAnotherProcess(fd)) return ERROR_SHARING_VIOLATION;
  const LeaseAnswer lease = TryWriteLease(fd);
  if (lease == LeaseAnswer::Granted) return ERROR_SUCCESS;
  // In use, or no lease to tell: which kind, or whether at all, from /proc.
  const ProcessUse use = ScanProcesses(status, lease == LeaseAnswer::Unavailable);
  return InUseErrorForFile(lease, IsTextBusy(fd), use);
}

bool IsCurrentDirectoryOfAProcess(const struct stat& status) {
  bool found = false;
  ForEachProcess(true, [&](const std::string& process) {
    found = IsSameFileAt(process + "/cwd", status);
    return found;
  });
  return found;
}
