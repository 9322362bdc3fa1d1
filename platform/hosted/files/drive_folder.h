// Finds a Windows path's entry inside its drive folder of the machine. The
// drive folder is found from the open machine folder, and every host lookup
// below it is made relative to it with RESOLVE_IN_ROOT, so that a symbolic
// link resolves as if the drive folder were the root.
#ifndef MARLUN_HOSTED_DRIVE_FOLDER_H
#define MARLUN_HOSTED_DRIVE_FOLDER_H

#include <sys/stat.h>

#include <string>

#include "files/windows_path.h"
#include "win32_base.h"

// A host file descriptor, closed when it goes.
class HostFd {
 public:
  HostFd() = default;
  explicit HostFd(int fd) : fd_(fd) {}
  ~HostFd();
  HostFd(const HostFd&) = delete;
  HostFd& operator=(const HostFd&) = delete;
  HostFd(HostFd&& other) : fd_(other.fd_) { other.fd_ = -1; }
  HostFd& operator=(HostFd&& other);

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The folder of drive letter drive ('A'..'Z'): a real directory directly in
// the machine folder, never a link; an invalid HostFd when there is none.
HostFd OpenDriveFolder(char drive);

// The folder a share stands for: unc/<server>/<share> in the machine folder,
// each a real directory on the machine folder's mount, never a link; names
// matched without regard to case. ERROR_SUCCESS with *folder and the host
// names "server\share" in *hostNames, ERROR_BAD_NETPATH (no such server),
// ERROR_BAD_NET_NAME (no such share) or ERROR_BAD_PATHNAME (no share named).
DWORD OpenShareFolder(const std::string& server, const std::string& share, HostFd* folder,
                      std::string* hostNames);

// An entry of a drive folder (or a share's): the drive folder and the
// entry's parent open, the entry's host name and its status (of a link
// itself, not its target).
struct DriveEntry {
  HostFd drive;       // the drive's or the share's folder, the root of every lookup
  std::string share;  // a share's host names "server\share"; empty on a drive
  HostFd parent;
  std::string parentPath;  // host names from the drive folder to the parent, '/'-joined
  std::string name;        // empty when the path is the drive's root
  struct stat status = {};
};

// Walks path's names through its drive's or share's folder, each matched by
// exact name, else without regard to case (code page 1252), else by its short
// name (on a drive that makes them). ERROR_SUCCESS, ERROR_PATH_NOT_FOUND
// (no drive or parent), ERROR_FILE_NOT_FOUND (no last name), a share's
// error (OpenShareFolder) or another Windows error. A device root the machine
// has nothing behind is not found.
DWORD FindDriveEntry(const WindowsPath& path, DriveEntry* entry);

// Opens the entry through the drive folder with RESOLVE_IN_ROOT; -1 and errno on failure.
int OpenDriveEntry(const DriveEntry& entry, int flags);

// Opens hostPath ('/'-joined host names, "" for the root) from the drive
// folder as if it were the root; -1 and errno on failure.
int OpenBelowDrive(int drive, const std::string& hostPath, int flags);
// Opens relative (host names from the drive folder, '/'-joined, of any
// length) beneath the drive folder, following no link at all, the last
// name's neither when flags hold O_NOFOLLOW; -1 and errno on failure.
int OpenBeneathWithoutLinks(int drive, const std::string& relative, int flags);

// parent and name joined by '/', or name alone below the drive folder.
std::string JoinHostNames(const std::string& parent, const std::string& name);

// The Windows error for a host errno met while resolving a directory or the last name.
DWORD WindowsErrorForDirectory(int hostError);
DWORD WindowsErrorForEntry(int hostError);

#endif
