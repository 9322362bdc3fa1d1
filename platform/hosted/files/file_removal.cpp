// Stands for DeleteFileA and RemoveDirectoryA on the machine's drive folders.
// Must not hand a host call any path that could leave a drive folder.
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "files/current_directory.h"
#include "files/drive_folder.h"
#include "files/file_in_use.h"
#include "files/windows_path.h"
#include "win32.h"

namespace {

BOOL Answer(DWORD error) {
  if (error == ERROR_SUCCESS) return TRUE;
  SetLastError(error);
  return FALSE;
}

// A regular file that another process holds open, maps, runs or locks. One
// we may not open is asked of /proc alone; one whose open would have to wait
// for another process's lease is held by that process.
DWORD InUseError(const DriveEntry& entry) {
  if (!S_ISREG(entry.status.st_mode)) return ERROR_SUCCESS;
  HostFd file(OpenDriveEntry(entry, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
  if (!file.valid()) {
    return errno == EWOULDBLOCK ? ERROR_SHARING_VIOLATION : FileInUseError(-1, entry.status);
  }
  struct stat status;
  if (fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return ERROR_SUCCESS;
  return FileInUseError(file.get(), status);
}

// Why Windows would refuse to delete this file, or ERROR_SUCCESS.
DWORD RefusalToDelete(const DriveEntry& entry, const WindowsPath& path) {
  if (entry.name.empty() || S_ISDIR(entry.status.st_mode)) return ERROR_ACCESS_DENIED;
  if (path.trailingSeparator) return ERROR_INVALID_NAME;
  // A symbolic link goes itself; what it points at is never looked at.
  if (S_ISLNK(entry.status.st_mode)) return ERROR_SUCCESS;
  // The owner write bit stands for the read-only attribute, for root too.
  if ((entry.status.st_mode & S_IWUSR) == 0) return ERROR_ACCESS_DENIED;
  if (IsRunningImage(entry.status)) return ERROR_ACCESS_DENIED;
  return InUseError(entry);
}

DWORD DeleteFileOnMachine(const WindowsPath& path) {
  DriveEntry entry;
  DWORD error = FindDriveEntry(path, &entry);
  if (error == ERROR_SUCCESS) error = RefusalToDelete(entry, path);
  if (error != ERROR_SUCCESS) return error;
  return unlinkat(entry.parent.get(), entry.name.c_str(), 0) == 0 ? ERROR_SUCCESS
                                                                  : WindowsErrorForEntry(errno);
}

// A link to a directory (resolved inside the drive) is removed as a directory.
bool IsLinkToDirectory(const DriveEntry& entry) {
  HostFd target(OpenDriveEntry(entry, O_PATH | O_DIRECTORY));
  return target.valid();
}

DWORD RemoveDirectoryLink(const DriveEntry& entry) {
  if (!IsLinkToDirectory(entry)) return ERROR_DIRECTORY;
  return unlinkat(entry.parent.get(), entry.name.c_str(), 0) == 0 ? ERROR_SUCCESS
                                                                  : WindowsErrorForEntry(errno);
}

DWORD RemoveDirectoryOnMachine(const WindowsPath& path) {
  DriveEntry entry;
  const DWORD error = FindDriveEntry(path, &entry);
  if (error != ERROR_SUCCESS) return error;
  if (entry.name.empty()) return ERROR_ACCESS_DENIED;  // a drive's root never goes
  if (S_ISLNK(entry.status.st_mode)) return RemoveDirectoryLink(entry);
  if (!S_ISDIR(entry.status.st_mode)) return ERROR_DIRECTORY;
  // Windows holds a current directory open without sharing its deletion.
  if (IsCurrentDirectoryOfAProcess(entry.status)) return ERROR_SHARING_VIOLATION;
  return unlinkat(entry.parent.get(), entry.name.c_str(), AT_REMOVEDIR) == 0
             ? ERROR_SUCCESS
             : WindowsErrorForEntry(errno);
}

}  // namespace

BOOL WINAPI DeleteFileA(LPCSTR fileName) {
  WindowsPath path;
  DWORD error = ParseWindowsPath(fileName, HostedCurrentDirectory(), &path);
  if (error == ERROR_SUCCESS && path.reservedDevice) error = ERROR_INVALID_PARAMETER;
  if (error == ERROR_SUCCESS) error = DeleteFileOnMachine(path);
  return Answer(error);
}

BOOL WINAPI RemoveDirectoryA(LPCSTR pathName) {
  WindowsPath path;
  DWORD error = ParseWindowsPath(pathName, HostedCurrentDirectory(), &path);
  if (error == ERROR_SUCCESS && path.reservedDevice) error = ERROR_INVALID_HANDLE;
  if (error == ERROR_SUCCESS) error = RemoveDirectoryOnMachine(path);
  return Answer(error);
}
