// Stands for DeleteFileA, RemoveDirectoryA and deletion through a handle
// (SetFileInformationByHandle, at the last close) on the machine's drive
// folders. DeleteFileA and RemoveDirectoryA remove the name at once, as
// Windows 10 22H2 does on NTFS (POSIX semantics).
// Must not hand a host call any path that could leave a drive folder.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include "core/file_identity.h"
#include "core/host_shortfall.h"
#include "files/current_directory.h"
#include "files/drive_folder.h"
#include "files/file_call_observer.h"
#include "files/file_handles.h"
#include "files/file_in_use.h"
#include "files/read_only_directory.h"
#include "files/share_modes.h"
#include "files/windows_path.h"
#include "win32.h"

namespace {

BOOL Answer(DWORD error) {
  if (error == ERROR_SUCCESS) return TRUE;
  SetLastError(error);
  return FALSE;
}

// Why Windows would refuse to delete this file or link, or ERROR_SUCCESS. A
// regular file that another process holds open, maps, runs or locks is in use;
// open(flags) opens it for that probe. One we may not open is asked of /proc
// alone; one whose open would have to wait for another process's lease is
// held by that process.
template <typename Open>
DWORD RefusalToDeleteFile(const struct stat& status, Open open) {
  // A symbolic link goes itself; what it points at is never looked at.
  if (S_ISLNK(status.st_mode)) return ERROR_SUCCESS;
  // The owner write bit stands for the read-only attribute, for root too.
  if ((status.st_mode & S_IWUSR) == 0) return ERROR_ACCESS_DENIED;
  if (IsRunningImage(status)) return ERROR_ACCESS_DENIED;
  if (!S_ISREG(status.st_mode)) return ERROR_SUCCESS;
  HostFd file(open(O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file.valid()) {
    return errno == EWOULDBLOCK ? ERROR_SHARING_VIOLATION : FileInUseError(-1, status);
  }
  struct stat now;
  if (fstat(file.get(), &now) != 0) {
    NoteUncheckedRow();
    return ERROR_SHARING_VIOLATION;
  }
  if (!S_ISREG(now.st_mode)) return ERROR_SUCCESS;
  return FileInUseError(file.get(), now);
}

// As DeleteFileA's and RemoveDirectoryA's own open for deletion would be refused.
DWORD RefusalOfDeletingOpen(const struct stat& status) {
  return RefusalByOpenHandles(status, DELETE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
}

// Why Windows would refuse to delete this file, or ERROR_SUCCESS; its own
// open for deletion comes before the read-only and in-use checks.
DWORD RefusalToDelete(const DriveEntry& entry, const WindowsPath& path) {
  if (entry.name.empty() || S_ISDIR(entry.status.st_mode)) return ERROR_ACCESS_DENIED;
  if (path.trailingSeparator) return ERROR_INVALID_NAME;
  const DWORD refusal = RefusalOfDeletingOpen(entry.status);
  if (refusal != ERROR_SUCCESS) return refusal;
  return RefusalToDeleteFile(entry.status,
                             [&entry](int flags) { return OpenDriveEntry(entry, flags); });
}

bool IsEmptyDirectory(int parent, const std::string& name) {
  const int fd = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  DIR* listing = fd < 0 ? nullptr : fdopendir(fd);
  if (listing == nullptr) {
    if (fd >= 0) close(fd);
    return false;
  }
  bool empty = true;
  while (const struct dirent* item = readdir(listing)) {
    if (strcmp(item->d_name, ".") != 0 && strcmp(item->d_name, "..") != 0) empty = false;
  }
  closedir(listing);
  return empty;
}

// Removes an empty directory; Windows holds a current directory open without
// sharing its deletion.
DWORD RemoveEmptyDirectory(int parent, const std::string& name, const struct stat& status) {
  const DWORD inUse = DirectoryInUseError(status);
  if (inUse != ERROR_SUCCESS) return inUse;
  return unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0 ? ERROR_SUCCESS
                                                           : WindowsErrorForEntry(errno);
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
  // Its own open for deletion first; then a read-only directory is refused
  // before its entries are looked at.
  const DWORD refusal = RefusalOfDeletingOpen(entry.status);
  if (refusal != ERROR_SUCCESS) return refusal;
  const HostFd directory(openat(entry.parent.get(), entry.name.c_str(),
                                O_PATH | O_NOFOLLOW | O_DIRECTORY | O_CLOEXEC));
  if (!directory.valid() || IsReadOnlyDirectory(directory.get())) return ERROR_ACCESS_DENIED;
  return RemoveEmptyDirectory(entry.parent.get(), entry.name, entry.status);
}

// Why the entry a handle holds can't be marked for deletion, or
// ERROR_SUCCESS: as Windows asks when the mark is set (the deletion itself
// waits for the last close). The stand-in deletes by name: an entry moved
// since it was opened, a drive root and a link's target are refused.
DWORD RefusalToDeleteHeld(const HostedFile& file) {
  struct stat now;
  struct stat held;
  if ((FileAccessOf(file.access) & DELETE) == 0 || !file.parent.valid() ||
      fstatat(file.parent.get(), file.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
      fstat(file.entry.get(), &held) != 0 || !SameFile(now, held)) {
    return ERROR_ACCESS_DENIED;
  }
  if (S_ISDIR(now.st_mode)) {
    if (IsReadOnlyDirectory(file.entry.get())) return ERROR_ACCESS_DENIED;
    const DWORD inUse = DirectoryInUseError(now);
    if (inUse != ERROR_SUCCESS) return inUse;
    return IsEmptyDirectory(file.parent.get(), file.name) ? ERROR_SUCCESS : ERROR_DIR_NOT_EMPTY;
  }
  return RefusalToDeleteFile(
      now, [&file](int flags) { return openat(file.parent.get(), file.name.c_str(), flags); });
}

}  // namespace

BOOL WINAPI SetFileInformationByHandle(HANDLE handle, FILE_INFO_BY_HANDLE_CLASS infoClass,
                                       LPVOID info, DWORD size) {
  HostedFile* file = HostedFileOf(handle);
  if (file == nullptr) return FALSE;
  if (infoClass != FileDispositionInfo || size < sizeof(FILE_DISPOSITION_INFO)) {
    return Answer(ERROR_INVALID_PARAMETER);
  }
  const bool pending = static_cast<const FILE_DISPOSITION_INFO*>(info)->DeleteFile != FALSE;
  const DWORD refusal = pending ? RefusalToDeleteHeld(*file) : ERROR_SUCCESS;
  if (refusal == ERROR_SUCCESS) SetDeletePending(*file, pending);
  return Answer(refusal);
}

BOOL WINAPI DeleteFileA(LPCSTR fileName) {
  ObserveFileCall("DeleteFileA", fileName);
  WindowsPath path;
  DWORD error = ParseWindowsPath(fileName, HostedCurrentDirectory(), &path);
  if (error == ERROR_SUCCESS && path.reservedDevice) error = ERROR_INVALID_PARAMETER;
  if (error == ERROR_SUCCESS) error = DeleteFileOnMachine(path);
  return Answer(error);
}

BOOL WINAPI RemoveDirectoryA(LPCSTR pathName) {
  ObserveFileCall("RemoveDirectoryA", pathName);
  WindowsPath path;
  DWORD error = ParseWindowsPath(pathName, HostedCurrentDirectory(), &path);
  if (error == ERROR_SUCCESS && path.reservedDevice) error = ERROR_INVALID_HANDLE;
  if (error == ERROR_SUCCESS) error = RemoveDirectoryOnMachine(path);
  return Answer(error);
}
