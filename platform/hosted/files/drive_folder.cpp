// Resolution of Windows paths into a drive folder with no way out: openat2
// with RESOLVE_IN_ROOT from the drive folder for every prefix, single names
// without following links for everything else, and never into another mount
// (RESOLVE_NO_XDEV): a bind mount inside the machine leads nowhere. Paths of
// any length: a long one is opened in parts.
#include "files/drive_folder.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <utility>

#include "core/ascii.h"
#include "core/code_page.h"
#include "core/host_shortfall.h"
#include "core/machine_root.h"
#include "files/short_names.h"

namespace {

// openat2 from dir; a rename racing the walk gives EAGAIN, which is retried.
int OpenAt2(int dir, const char* path, int flags, unsigned long long resolve) {
  struct open_how how = {};
  how.flags = static_cast<unsigned>(flags | O_CLOEXEC);
  how.resolve = resolve;
  for (int attempt = 0; attempt < 16; ++attempt) {
    const long fd = syscall(SYS_openat2, dir, path, &how, sizeof how);
    if (fd >= 0) return static_cast<int>(fd);
    if (errno != EAGAIN) {
      NoteIfHostShortage(errno);
      return -1;
    }
  }
  return -1;
}

constexpr unsigned long long kInRoot = RESOLVE_IN_ROOT | RESOLVE_NO_MAGICLINKS | RESOLVE_NO_XDEV;
constexpr unsigned long long kBeneathNoLinks =
    RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS | RESOLVE_NO_XDEV;
constexpr size_t kPathPart = 2048;  // well below what the kernel takes in one path

// relative resolved from root, its first part with firstResolve (the parts
// after it following no link). A path longer than the kernel takes at once is
// opened in parts, each below the last; a link in any part after the first is
// not followed (the open fails), so that no part can resolve from anywhere
// but the drive's root.
int OpenInParts(int root, const std::string& relative, int flags, unsigned long long firstResolve) {
  if (relative.size() < kPathPart) {
    return OpenAt2(root, relative.empty() ? "." : relative.c_str(), flags, firstResolve);
  }
  HostFd base;
  size_t start = 0;
  while (relative.size() - start >= kPathPart) {
    const size_t cut = relative.rfind('/', start + kPathPart);
    if (cut == std::string::npos || cut <= start) {
      errno = ENAMETOOLONG;
      return -1;
    }
    const std::string part = relative.substr(start, cut - start);
    base = HostFd(base.valid()
                      ? OpenAt2(base.get(), part.c_str(), O_PATH | O_DIRECTORY, kBeneathNoLinks)
                      : OpenAt2(root, part.c_str(), O_PATH | O_DIRECTORY, firstResolve));
    if (!base.valid()) return -1;
    start = cut + 1;
  }
  return OpenAt2(base.get(), relative.c_str() + start, flags, kBeneathNoLinks);
}

// relative resolved from root as if root were "/".
int OpenInRoot(int root, const std::string& relative, int flags) {
  return OpenInParts(root, relative, flags, kInRoot);
}

// The first name in byte order that equals name ignoring case, or "".
std::string FindNameIgnoringCase(int dir, const std::string& name) {
  const int listFd = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0) {
    NoteIfHostShortage(errno);
    return std::string();
  }
  DIR* listing = fdopendir(listFd);
  if (listing == nullptr) {
    NoteIfHostShortage(errno);
    close(listFd);
    return std::string();
  }
  std::string best;
  while (const struct dirent* item = readdir(listing)) {
    const std::string candidate = item->d_name;
    if (!EqualIgnoringCodePageCase(candidate, name)) continue;
    if (best.empty() || candidate < best) best = candidate;
  }
  closedir(listing);
  return best;
}

// The host name standing for name in dir: the name itself when it exists,
// else one equal but for case, else on a drive with short names the one
// whose short name it is (every short name made holds a "~").
// The directory name directly in dir, on dir's mount (a folder mounted there
// is none), never a link; an invalid HostFd for anything else.
HostFd OpenRealDirectory(int dir, const char* name) {
  HostFd folder(OpenAt2(dir, name, O_PATH | O_NOFOLLOW, kBeneathNoLinks));
  struct stat status;
  if (!folder.valid() || fstat(folder.get(), &status) != 0 || !S_ISDIR(status.st_mode)) {
    return HostFd();
  }
  return folder;
}

// Shares make no short names.
std::string MatchName(int dir, const std::string& name, const WindowsPath& path) {
  struct stat ignored;
  if (fstatat(dir, name.c_str(), &ignored, AT_SYMLINK_NOFOLLOW) == 0) return name;
  NoteIfHostShortage(errno);
  const std::string match = FindNameIgnoringCase(dir, name);
  if (!match.empty() || name.find('~') == std::string::npos || IsOnShare(path) ||
      !DriveHasShortNames(path.drive)) {
    return match;
  }
  return FindByShortName(dir, name);
}

// A real directory named name (matched without regard to case) directly in
// dir, on dir's mount, never a link; a name that is no single host name
// ("", ".", "..", one holding a "/") names none.
HostFd OpenFolderIn(int dir, const std::string& name, std::string* hostName) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
    return HostFd();
  }
  HostFd listable(OpenAt2(dir, ".", O_RDONLY | O_DIRECTORY, kBeneathNoLinks));
  if (!listable.valid()) return HostFd();
  struct stat ignored;
  *hostName = fstatat(listable.get(), name.c_str(), &ignored, AT_SYMLINK_NOFOLLOW) == 0
                  ? name
                  : FindNameIgnoringCase(listable.get(), name);
  return hostName->empty() ? HostFd() : OpenRealDirectory(dir, hostName->c_str());
}

}  // namespace

std::string JoinHostNames(const std::string& parent, const std::string& name) {
  return parent.empty() ? name : parent + "/" + name;
}

HostFd OpenDriveFolder(char drive) {
  const int root = MachineRootFd();
  if (root < 0 || drive < 'A' || drive > 'Z') return HostFd();
  const char name[] = {'d', 'r', 'i', 'v', 'e', '_', static_cast<char>(drive - 'A' + 'a'), '\0'};
  return OpenRealDirectory(root, name);
}

DWORD OpenShareFolder(const std::string& server, const std::string& share, HostFd* folder,
                      std::string* hostNames) {
  const int root = MachineRootFd();
  std::string serverName;
  std::string shareName;
  const HostFd shares = root < 0 ? HostFd() : OpenRealDirectory(root, "unc");
  const HostFd host = shares.valid() ? OpenFolderIn(shares.get(), server, &serverName) : HostFd();
  if (!host.valid()) return ERROR_BAD_NETPATH;
  if (share.empty()) return ERROR_BAD_PATHNAME;
  *folder = OpenFolderIn(host.get(), share, &shareName);
  if (!folder->valid()) return ERROR_BAD_NET_NAME;
  *hostNames = serverName + "\\" + shareName;
  return ERROR_SUCCESS;
}

HostFd::~HostFd() {
  if (fd_ >= 0) close(fd_);
}

HostFd& HostFd::operator=(HostFd&& other) {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

DWORD WindowsErrorForDirectory(int hostError) {
  NoteIfHostShortage(hostError);
  switch (hostError) {
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case ENOSYS: return ERROR_NOT_SUPPORTED;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_PATH_NOT_FOUND;
  }
}

DWORD WindowsErrorForEntry(int hostError) {
  NoteIfHostShortage(hostError);
  switch (hostError) {
    case ENOENT:
    case ENAMETOOLONG: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case ENOTEMPTY:
    case EEXIST: return ERROR_DIR_NOT_EMPTY;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_ACCESS_DENIED;
  }
}

// The folder of path's root: its share's or its drive's.
DWORD OpenRootFolder(const WindowsPath& path, DriveEntry* entry) {
  entry->share.clear();
  if (path.absentDevice) return path.names.empty() ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
  if (IsOnShare(path))
    return OpenShareFolder(path.server, path.share, &entry->drive, &entry->share);
  entry->drive = OpenDriveFolder(path.drive);
  return entry->drive.valid() ? ERROR_SUCCESS : ERROR_PATH_NOT_FOUND;
}

DWORD FindDriveEntry(const WindowsPath& path, DriveEntry* entry) {
  const DWORD rootError = OpenRootFolder(path, entry);
  if (rootError != ERROR_SUCCESS) return rootError;
  entry->parentPath.clear();
  entry->name.clear();
  for (size_t i = 0; i < path.names.size(); ++i) {
    HostFd dir(OpenInRoot(entry->drive.get(), entry->parentPath, O_RDONLY | O_DIRECTORY));
    if (!dir.valid()) return WindowsErrorForDirectory(errno);
    const std::string hostName = MatchName(dir.get(), path.names[i], path);
    const bool last = i + 1 == path.names.size();
    if (hostName.empty()) return last ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    if (last) {
      entry->parent = std::move(dir);
      entry->name = hostName;
    } else {
      entry->parentPath = JoinHostNames(entry->parentPath, hostName);
    }
  }
  if (entry->name.empty()) {
    entry->parent = HostFd(OpenInRoot(entry->drive.get(), "", O_RDONLY | O_DIRECTORY));
    if (!entry->parent.valid()) return WindowsErrorForDirectory(errno);
    return fstat(entry->parent.get(), &entry->status) == 0 ? ERROR_SUCCESS
                                                           : WindowsErrorForEntry(errno);
  }
  if (fstatat(entry->parent.get(), entry->name.c_str(), &entry->status, AT_SYMLINK_NOFOLLOW) != 0) {
    return WindowsErrorForEntry(errno);
  }
  return ERROR_SUCCESS;
}

int OpenBeneathWithoutLinks(int drive, const std::string& relative, int flags) {
  return OpenInParts(drive, relative, flags, kBeneathNoLinks);
}

int OpenDriveEntry(const DriveEntry& entry, int flags) {
  return OpenBelowDrive(entry.drive.get(), JoinHostNames(entry.parentPath, entry.name), flags);
}

int OpenBelowDrive(int drive, const std::string& hostPath, int flags) {
  return OpenInRoot(drive, hostPath, flags);
}
