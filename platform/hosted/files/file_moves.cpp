// Stands for MoveFileA on the machine's drive folders: a rename within one
// drive, refused as Windows refuses it while handles are open. Must not hand
// a host call any path that could leave a drive folder.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include "core/file_identity.h"
#include "files/current_directory.h"
#include "files/drive_folder.h"
#include "files/file_call_observer.h"
#include "files/file_handles.h"
#include "files/windows_path.h"
#include "win32.h"

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Why Windows would refuse to rename the entry: its own open for deletion
// against the handles on it, and for a directory any handle below it.
DWORD RefusalToMove(const DriveEntry& entry) {
  if (entry.name.empty()) return ERROR_ACCESS_DENIED;  // a drive's root
  const DWORD refusal = RefusalByOpenHandles(entry.status, DELETE, kShareAll);
  if (refusal != ERROR_SUCCESS) return refusal;
  if (S_ISDIR(entry.status.st_mode) && HasOpenHandleBelow(entry.status)) return ERROR_ACCESS_DENIED;
  return ERROR_SUCCESS;
}

DWORD MoveOnMachine(LPCSTR from, LPCSTR to) {
  WindowsPath source;
  WindowsPath target;
  DWORD error = ParseWindowsPath(from, HostedCurrentDirectory(), &source);
  if (error == ERROR_SUCCESS) error = ParseWindowsPath(to, HostedCurrentDirectory(), &target);
  if (error == ERROR_SUCCESS && (source.reservedDevice || target.reservedDevice)) {
    error = ERROR_INVALID_PARAMETER;
  }
  if (error == ERROR_SUCCESS && target.names.empty()) error = ERROR_ACCESS_DENIED;
  if (error != ERROR_SUCCESS) return error;
  DriveEntry entry;
  error = FindDriveEntry(source, &entry);
  if (error == ERROR_SUCCESS) error = RefusalToMove(entry);
  if (error != ERROR_SUCCESS) return error;
  if (IsOnShare(source) != IsOnShare(target) ||
      (!IsOnShare(source) && source.drive != target.drive)) {
    return ERROR_NOT_SAME_DEVICE;
  }
  WindowsPath targetParent = target;
  const std::string targetName = targetParent.names.back();
  targetParent.names.pop_back();
  DriveEntry parent;
  error = FindDriveEntry(targetParent, &parent);
  if (error != ERROR_SUCCESS) return ERROR_PATH_NOT_FOUND;
  // One drive, or one share, as the folders found tell.
  struct stat sourceRoot;
  struct stat targetRoot;
  if (fstat(entry.drive.get(), &sourceRoot) != 0 || fstat(parent.drive.get(), &targetRoot) != 0 ||
      !SameFile(sourceRoot, targetRoot)) {
    return ERROR_NOT_SAME_DEVICE;
  }
  HostFd folder(OpenDriveEntry(parent, O_PATH | O_DIRECTORY));
  if (!folder.valid()) return WindowsErrorForDirectory(errno);
  if (renameat2(entry.parent.get(), entry.name.c_str(), folder.get(), targetName.c_str(),
                RENAME_NOREPLACE) == 0) {
    return ERROR_SUCCESS;
  }
  return errno == EEXIST ? ERROR_ALREADY_EXISTS : WindowsErrorForEntry(errno);
}

}  // namespace

BOOL WINAPI MoveFileA(LPCSTR existingFileName, LPCSTR newFileName) {
  ObserveFileCall("MoveFileA", existingFileName);
  const DWORD error = MoveOnMachine(existingFileName, newFileName);
  if (error == ERROR_SUCCESS) return TRUE;
  SetLastError(error);
  return FALSE;
}
