// The /proc scan behind the in-use checks. Only procfs is read: no stat,
// open or read ever reaches a file system another process uses, so none can
// hold us in the kernel. statx with AT_STATX_DONT_SYNC (an image, a current
// directory, a descriptor where fdinfo has no inode) answers from what the
// kernel has cached.
#include "files/process_scan.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "files/in_use_host_calls.h"

namespace {

// A process that ended while we looked (what it held is let go), or one we
// may not look into (of another user, or outside our namespace): /proc shows
// us nothing of it, and asking again would not either.
bool Gone(int hostError) {
  return hostError == ENOENT || hostError == ESRCH || hostError == EACCES || hostError == EPERM;
}

bool IsOtherProcess(const char* name, pid_t self) {
  char* end = nullptr;
  const long pid = strtol(name, &end, 10);
  return end != name && *end == '\0' && pid > 0 && pid != self;
}

// Calls visit(pidFolder) for each process /proc lists until it returns true;
// false when /proc can't be listed.
template <typename Visit>
bool ForEachProcess(bool includeSelf, Visit visit) {
  DIR* processes = opendir(g_inUseHostCalls.procFolder);
  if (processes == nullptr) return false;
  const pid_t self = includeSelf ? 0 : getpid();
  errno = 0;
  bool listed = true;
  for (;;) {
    errno = 0;
    const dirent* item = readdir(processes);
    if (item == nullptr) {
      listed = errno == 0;
      break;
    }
    if (!IsOtherProcess(item->d_name, self)) continue;
    if (visit(std::string(g_inUseHostCalls.procFolder) + "/" + item->d_name)) break;
  }
  closedir(processes);
  return listed;
}

// Calls visit(lineStart) for each line of a procfs file; a line longer than
// the buffer is seen by its start only. 0, or the errno of a failed open or read.
template <typename Visit>
int ForEachLine(const std::string& path, Visit visit) {
  FILE* file = fopen(path.c_str(), "re");
  if (file == nullptr) return errno;
  char line[4096];
  bool lineStart = true;
  bool stop = false;
  while (!stop && fgets(line, sizeof line, file) != nullptr) {
    if (lineStart) stop = visit(static_cast<const char*>(line));
    lineStart = strchr(line, '\n') != nullptr;
  }
  const int failed = ferror(file) ? (errno != 0 ? errno : EIO) : 0;
  fclose(file);
  return failed;
}

// The start of a small procfs file (fdinfo); 0 or the errno.
int ReadStart(const std::string& path, char* text, size_t size) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return errno;
  ssize_t got;
  do {
    got = read(fd, text, size - 1);
  } while (got < 0 && errno == EINTR);
  const int why = errno;
  close(fd);
  if (got < 0) return why;
  text[got] = '\0';
  return 0;
}

// The identity of what a procfs magic link leads to, from the kernel's cache.
Seen SameByStatx(const std::string& link, const struct stat& status) {
  struct statx found;
  if (g_inUseHostCalls.statx(AT_FDCWD, link.c_str(), AT_STATX_DONT_SYNC, STATX_INO, &found) != 0) {
    return Gone(errno) ? Seen::No : Seen::Unknown;
  }
  return IdentityOf(found) == IdentityOf(status) ? Seen::Yes : Seen::No;
}

// Whether mount id of that process is on the file's device.
Seen MountIsOnDevice(const std::string& process, unsigned long long mountId,
                     const struct stat& status) {
  bool same = false;
  const int failed = ForEachLine(process + "/mountinfo", [&](const char* line) {
    unsigned deviceMajor = 0;
    unsigned deviceMinor = 0;
    if (!MountinfoLineDevice(line, mountId, &deviceMajor, &deviceMinor)) return false;
    same = deviceMajor == major(status.st_dev) && deviceMinor == minor(status.st_dev);
    return true;
  });
  if (failed != 0) return Gone(failed) ? Seen::No : Seen::Unknown;
  return same ? Seen::Yes : Seen::No;
}

// One descriptor of a process: O_PATH ones only name the file and take no
// part in sharing, as opens for attributes alone on Windows.
Seen DescriptorHolds(const std::string& process, const char* number, const struct stat& status) {
  char text[1024];
  const int failed = ReadStart(process + "/fdinfo/" + number, text, sizeof text);
  if (failed != 0) return Gone(failed) ? Seen::No : Seen::Unknown;
  const FdInfo info = ParseFdInfo(text);
  if (!info.hasFlags) return Seen::Unknown;
  if ((info.flags & O_PATH) != 0) return Seen::No;
  if (!info.hasInode || !info.hasMountId) return SameByStatx(process + "/fd/" + number, status);
  if (info.inode != status.st_ino) return Seen::No;
  return MountIsOnDevice(process, info.mountId, status);
}

Seen HasOpenDescriptor(const std::string& process, const struct stat& status) {
  DIR* descriptors = opendir((process + "/fdinfo").c_str());
  if (descriptors == nullptr) return Gone(errno) ? Seen::No : Seen::Unknown;
  Seen answer = Seen::No;
  for (;;) {
    errno = 0;
    const dirent* item = readdir(descriptors);
    if (item == nullptr) {
      if (errno != 0 && !Gone(errno)) answer = Seen::Unknown;
      break;
    }
    if (item->d_name[0] == '.') continue;
    const Seen one = DescriptorHolds(process, item->d_name, status);
    if (one == Seen::Yes) {
      answer = Seen::Yes;
      break;
    }
    if (one == Seen::Unknown) answer = Seen::Unknown;
  }
  closedir(descriptors);
  return answer;
}

Seen HasMapping(const std::string& process, const struct stat& status) {
  bool found = false;
  const int failed = ForEachLine(process + "/maps", [&](const char* line) {
    found = MapsLineIsOf(line, IdentityOf(status));
    return found;
  });
  if (found) return Seen::Yes;
  return failed == 0 || Gone(failed) ? Seen::No : Seen::Unknown;
}

// Adds one answer to a use: Yes sets the use, Unknown the doubt.
void Count(Seen seen, bool* use, bool* unknown) {
  *use = *use || seen == Seen::Yes;
  *unknown = *unknown || seen == Seen::Unknown;
}

}  // namespace

FdInfo ParseFdInfo(const char* text) {
  FdInfo info;
  for (const char* line = text; line != nullptr && *line != '\0';) {
    unsigned long long value = 0;
    if (sscanf(line, "flags: %llo", &value) == 1) {
      info.hasFlags = true;
      info.flags = value;
    } else if (sscanf(line, "mnt_id: %llu", &value) == 1) {
      info.hasMountId = true;
      info.mountId = value;
    } else if (sscanf(line, "ino: %llu", &value) == 1) {
      info.hasInode = true;
      info.inode = value;
    }
    line = strchr(line, '\n');
    if (line != nullptr) ++line;
  }
  return info;
}

bool MountinfoLineDevice(const char* line, unsigned long long mountId, unsigned* major,
                         unsigned* minor) {
  unsigned long long id = 0;
  return sscanf(line, "%llu %*u %u:%u", &id, major, minor) == 3 && id == mountId;
}

// range, permissions, offset, major:minor (hex), inode.
bool MapsLineIsOf(const char* line, FileIdentity file) {
  unsigned deviceMajor = 0;
  unsigned deviceMinor = 0;
  unsigned long long mappedInode = 0;
  return sscanf(line, "%*s %*s %*s %x:%x %llu", &deviceMajor, &deviceMinor, &mappedInode) == 3 &&
         mappedInode != 0 &&
         FileIdentity{makedev(deviceMajor, deviceMinor), static_cast<ino_t>(mappedInode)} == file;
}

ProcessUse ScanProcesses(const struct stat& status, ScanFor what) {
  ProcessUse use;
  const bool listed = ForEachProcess(false, [&](const std::string& process) {
    if (what.images) Count(SameByStatx(process + "/exe", status), &use.running, &use.unknown);
    if (what.descriptors) Count(HasOpenDescriptor(process, status), &use.open, &use.unknown);
    if (what.mappings) Count(HasMapping(process, status), &use.mapped, &use.unknown);
    return use.running || use.open || use.mapped;
  });
  use.unknown = use.unknown || !listed;
  return use;
}

Seen IsCurrentDirectoryOfAProcess(const struct stat& status) {
  Seen answer = Seen::No;
  const bool listed = ForEachProcess(true, [&](const std::string& process) {
    const Seen one = SameByStatx(process + "/cwd", status);
    if (one != Seen::No) answer = one;
    return one == Seen::Yes;
  });
  if (!listed && answer != Seen::Yes) return Seen::Unknown;
  return answer;
}
