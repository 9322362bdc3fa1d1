// Stands for CreateFileA (existing entries only), CloseHandle,
// GetFileInformationByHandle, GetFinalPathNameByHandleA and GetFullPathNameA
// on the machine's drive folders. A handle keeps its entry open by
// descriptor; nothing here hands a host call a path that could leave a drive.
#include "files/file_handles.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "files/current_directory.h"
#include "files/file_call_observer.h"
#include "files/read_only_directory.h"
#include "files/share_modes.h"
#include "files/windows_path.h"
#include "win32.h"

namespace {

// Where a file whose deletion is pending goes at its last close.
struct PendingDeletion {
  HostFd parent;
  std::string name;
  bool directory = false;
};

std::mutex g_handlesMutex;
std::set<HostedFile*>
    g_handles;  // every handle CreateFileA gave and CloseHandle has not taken back
std::map<FileIdentity, PendingDeletion> g_pending;  // under g_handlesMutex too

bool SameFile(const HostedFile& file, const struct stat& status) {
  return file.identity == IdentityOf(status);
}

// Under g_handlesMutex.
DWORD RefusalByHandlesLocked(const struct stat& status, DWORD access, DWORD share) {
  if (g_pending.count(IdentityOf(status)) != 0) return ERROR_ACCESS_DENIED;
  for (const HostedFile* held : g_handles) {
    if (SameFile(*held, status) && !SharesWith(access, share, held->access, held->share)) {
      return ERROR_SHARING_VIOLATION;
    }
  }
  return ERROR_SUCCESS;
}

constexpr int kMaxDepth = 4096;  // deeper than any path a drive can hold

// Whether the handle's entry lies below directory: its folders, climbed by
// "..", pass through it before the drive's root. A file reached through a
// link has no folder the stand-in knows: it counts as below.
bool IsBelow(const HostedFile& file, const struct stat& directory) {
  struct stat root;
  if (fstat(file.drive.get(), &root) != 0) return true;
  const bool isDirectory = (file.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                           (file.attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
  const int start = isDirectory ? file.entry.get() : file.parent.get();
  if (start < 0) return true;
  HostFd folder(fcntl(start, F_DUPFD_CLOEXEC, 0));
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    struct stat here;
    if (!folder.valid() || fstat(folder.get(), &here) != 0) return true;
    if (SameFile(here, directory)) return true;
    if (SameFile(here, root)) return false;
    folder = HostFd(openat(folder.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat above;
    // Above the host's root, no longer inside the drive: can't be told.
    if (!folder.valid() || fstat(folder.get(), &above) != 0 || SameFile(above, here)) {
      return true;
    }
  }
  return true;
}

// The pending deletion of a file whose last handle has closed, where its
// name still names it; nothing else is looked at again.
void DeleteAtLastClose(const FileIdentity& identity, const PendingDeletion& pending) {
  struct stat now;
  if (fstatat(pending.parent.get(), pending.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
      IdentityOf(now) != identity) {
    return;
  }
  unlinkat(pending.parent.get(), pending.name.c_str(), pending.directory ? AT_REMOVEDIR : 0);
}

std::string DescriptorPath(int fd) {
  char link[64];
  char path[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t length = readlink(link, path, sizeof path);
  return length > 0 && static_cast<size_t>(length) < sizeof path ? std::string(path, length)
                                                                 : std::string();
}

// Where the descriptor's entry is below the drive folder, as /proc tells it.
std::string DescriptorPathInDrive(const HostedFile& file) {
  const std::string drive = DescriptorPath(file.drive.get());
  const std::string here = DescriptorPath(file.entry.get());
  if (drive.empty() || here.compare(0, drive.size(), drive) != 0) return "-";
  return here.substr(drive.size());
}

// Where the entry is now below its drive folder, "/a/b" ("" for the root), or
// "-" when that can't be told. The path the resolution found counts while it
// still leads, through no link, to the entry itself, so that a machine at any
// depth of the host works; a path through a link (the target a link led to,
// a folder reached through one, an entry moved since) is asked of /proc.
std::string WhereInDrive(const HostedFile& file) {
  if (!file.pathKnown) return DescriptorPathInDrive(file);
  const HostFd now(OpenBeneathWithoutLinks(file.drive.get(), file.path, O_PATH | O_NOFOLLOW));
  struct stat found;
  struct stat held;
  if (!now.valid() || fstat(now.get(), &found) != 0 || fstat(file.entry.get(), &held) != 0 ||
      !SameFile(found, held)) {
    return DescriptorPathInDrive(file);
  }
  return file.path.empty() ? std::string() : "/" + file.path;
}

// A link is a reparse point, and a directory too when it leads to one inside
// the drive; fd is the entry's descriptor, to read a directory's read-only mark.
DWORD AttributesOf(const struct stat& status, bool linkToDirectory, int fd) {
  if (S_ISLNK(status.st_mode)) {
    return FILE_ATTRIBUTE_REPARSE_POINT | (linkToDirectory ? FILE_ATTRIBUTE_DIRECTORY : 0);
  }
  if (S_ISDIR(status.st_mode)) {
    return FILE_ATTRIBUTE_DIRECTORY | (IsReadOnlyDirectory(fd) ? FILE_ATTRIBUTE_READONLY : 0);
  }
  return (status.st_mode & S_IWUSR) == 0 ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_ARCHIVE;
}

// Opens the entry a path names, as itself or through the links it names.
DWORD OpenEntry(const WindowsPath& path, bool ownLink, HostedFile* file) {
  DriveEntry entry;
  const DWORD error = FindDriveEntry(path, &entry);
  if (error != ERROR_SUCCESS) return error;
  file->driveLetter = path.drive;
  file->shareName = entry.share;
  if (entry.name.empty()) {
    file->entry = HostFd(fcntl(entry.parent.get(), F_DUPFD_CLOEXEC, 0));
    file->pathKnown = true;
  } else if (S_ISLNK(entry.status.st_mode) && !ownLink) {
    file->entry = HostFd(OpenDriveEntry(entry, O_PATH));
  } else {
    file->entry =
        HostFd(openat(entry.parent.get(), entry.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    file->parent = std::move(entry.parent);
    file->name = entry.name;
    file->path = JoinHostNames(entry.parentPath, entry.name);
    file->pathKnown = true;
  }
  struct stat status;
  if (!file->entry.valid() || fstat(file->entry.get(), &status) != 0) {
    return WindowsErrorForEntry(errno);
  }
  const bool linkToDirectory =
      S_ISLNK(status.st_mode) && HostFd(OpenDriveEntry(entry, O_PATH | O_DIRECTORY)).valid();
  file->attributes = AttributesOf(status, linkToDirectory, file->entry.get());
  file->drive = std::move(entry.drive);
  return ERROR_SUCCESS;
}

}  // namespace

HostedFile* HostedFileOf(HANDLE handle) {
  std::lock_guard<std::mutex> hold(g_handlesMutex);
  HostedFile* file = static_cast<HostedFile*>(handle);
  if (g_handles.count(file) != 0) return file;
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

DWORD RefusalByOpenHandles(const struct stat& status, DWORD access, DWORD share) {
  std::lock_guard<std::mutex> hold(g_handlesMutex);
  return RefusalByHandlesLocked(status, access, share);
}

bool HasOpenHandleBelow(const struct stat& directory) {
  std::lock_guard<std::mutex> hold(g_handlesMutex);
  for (const HostedFile* file : g_handles) {
    if (!SameFile(*file, directory) && IsBelow(*file, directory)) return true;
  }
  return false;
}

void SetDeletePending(const HostedFile& file, bool pending) {
  std::lock_guard<std::mutex> hold(g_handlesMutex);
  const FileIdentity identity = file.identity;
  if (!pending) {
    g_pending.erase(identity);
    return;
  }
  PendingDeletion& deletion = g_pending[identity];
  deletion.parent = HostFd(fcntl(file.parent.get(), F_DUPFD_CLOEXEC, 0));
  deletion.name = file.name;
  deletion.directory = (file.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                       (file.attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

HANDLE WINAPI CreateFileA(LPCSTR fileName, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES,
                          DWORD disposition, DWORD flags, HANDLE) {
  WindowsPath path;
  // At most MAX_PATH - 1 characters, as on Windows. (Wine opens MAX_PATH, but
  // then can't tell where such a handle is.)
  if (fileName != nullptr && strnlen(fileName, MAX_PATH) >= MAX_PATH) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return INVALID_HANDLE_VALUE;
  }
  DWORD error = disposition == OPEN_EXISTING
                    ? ParseWindowsPath(fileName, HostedCurrentDirectory(), &path)
                    : ERROR_NOT_SUPPORTED;  // nothing is ever created
  // The machine has no devices.
  if (error == ERROR_SUCCESS && path.reservedDevice) error = ERROR_FILE_NOT_FOUND;
  HostedFile* file = new HostedFile;
  if (error == ERROR_SUCCESS) {
    error = OpenEntry(path, (flags & FILE_FLAG_OPEN_REPARSE_POINT) != 0, file);
  }
  // A directory opens only for backup semantics; a file named with a trailing separator, never.
  const bool directory = (file->attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (error == ERROR_SUCCESS && directory && (flags & FILE_FLAG_BACKUP_SEMANTICS) == 0) {
    error = ERROR_ACCESS_DENIED;
  }
  if (error == ERROR_SUCCESS && !directory && path.trailingSeparator) error = ERROR_INVALID_NAME;
  struct stat status;
  if (error == ERROR_SUCCESS && fstat(file->entry.get(), &status) != 0) {
    error = WindowsErrorForEntry(errno);
  }
  if (error == ERROR_SUCCESS) {
    file->access = access;
    file->share = share;
    file->identity = IdentityOf(status);
    std::lock_guard<std::mutex> hold(g_handlesMutex);
    error = RefusalByHandlesLocked(status, access, share);
    if (error == ERROR_SUCCESS) g_handles.insert(file);
  }
  if (error != ERROR_SUCCESS) {
    delete file;
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }
  ObserveFileCall("CreateFileA", fileName);
  return file;
}

// The last handle of a file whose deletion is pending deletes it.
BOOL WINAPI CloseHandle(HANDLE object) {
  HostedFile* file = HostedFileOf(object);
  if (file == nullptr) return FALSE;
  std::lock_guard<std::mutex> hold(g_handlesMutex);
  g_handles.erase(file);
  const FileIdentity identity = file->identity;
  delete file;
  const auto pending = g_pending.find(identity);
  if (pending == g_pending.end()) return TRUE;
  for (const HostedFile* other : g_handles) {
    if (other->identity == identity) return TRUE;
  }
  DeleteAtLastClose(identity, pending->second);
  g_pending.erase(pending);
  return TRUE;
}

BOOL WINAPI GetFileInformationByHandle(HANDLE handle, LPBY_HANDLE_FILE_INFORMATION info) {
  HostedFile* file = HostedFileOf(handle);
  struct stat status;
  if (file == nullptr) return FALSE;
  if (fstat(file->entry.get(), &status) != 0) {
    SetLastError(WindowsErrorForEntry(errno));
    return FALSE;
  }
  *info = BY_HANDLE_FILE_INFORMATION{};
  // The read-only attribute as it is now.
  info->dwFileAttributes =
      S_ISLNK(status.st_mode) ? file->attributes : AttributesOf(status, false, file->entry.get());
  info->nFileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(status.st_size) >> 32);
  info->nFileSizeLow = static_cast<DWORD>(status.st_size);
  info->nNumberOfLinks = static_cast<DWORD>(status.st_nlink);
  info->nFileIndexHigh = static_cast<DWORD>(static_cast<uint64_t>(status.st_ino) >> 32);
  info->nFileIndexLow = static_cast<DWORD>(status.st_ino);
  return TRUE;
}

// Where the entry is now, inside its drive folder, as "\\?\C:\a\b"
// (VOLUME_NAME_DOS) or "\Device\HarddiskVolume3\a\b" (VOLUME_NAME_NT, drive A
// being volume 1); on a share "\\?\UNC\server\share\a" or
// "\Device\Mup\server\share\a", its names as the machine folder holds them.
// A host name that holds a backslash has no Windows path.
DWORD WINAPI GetFinalPathNameByHandleA(HANDLE handle, LPSTR buffer, DWORD size, DWORD flags) {
  HostedFile* file = HostedFileOf(handle);
  if (file == nullptr) return 0;
  if (flags != (FILE_NAME_NORMALIZED | VOLUME_NAME_DOS) &&
      flags != (FILE_NAME_NORMALIZED | VOLUME_NAME_NT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string rest = WhereInDrive(*file);
  if ((!rest.empty() && rest[0] != '/') || rest.find('\\') != std::string::npos) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return 0;
  }
  for (char& c : rest) c = c == '/' ? '\\' : c;
  const bool nt = flags == (FILE_NAME_NORMALIZED | VOLUME_NAME_NT);
  std::string volume;
  if (!file->shareName.empty()) {
    volume = (nt ? "\\Device\\Mup\\" : "\\\\?\\UNC\\") + file->shareName;
  } else if (nt) {
    volume = "\\Device\\HarddiskVolume" + std::to_string(file->driveLetter - 'A' + 1);
  } else {
    volume = std::string("\\\\?\\") + file->driveLetter + ":";
  }
  const std::string text = volume + (rest.empty() ? "\\" : rest);
  if (text.size() >= size) return static_cast<DWORD>(text.size() + 1);
  memcpy(buffer, text.c_str(), text.size() + 1);
  ObserveFileCall("GetFinalPathNameByHandleA", buffer);
  return static_cast<DWORD>(text.size());
}

// The path made absolute as Windows makes it: names resolved and trimmed,
// a trailing separator kept, a DOS device name as "\\.\NAME"; shares and
// "\\.\" paths keep their root as written.
DWORD WINAPI GetFullPathNameA(LPCSTR fileName, DWORD size, LPSTR buffer, LPSTR* filePart) {
  ObserveFileCall("GetFullPathNameA", fileName);
  WindowsPath path;
  const DWORD error = ParseWindowsPath(fileName, HostedCurrentDirectory(), &path);
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return 0;
  }
  const bool dosDevice = path.reservedDevice && path.root.empty();
  std::string text = dosDevice ? "\\\\.\\" + path.names.back() : FormatWindowsPath(path);
  if (path.trailingSeparator && !dosDevice && text.back() != '\\') text += "\\";
  // A "\\?\" path is already whole and stays as it is written.
  if (strncmp(fileName, "\\\\?\\", 4) == 0) text = fileName;
  if (text.size() >= size) return static_cast<DWORD>(text.size() + 1);
  memcpy(buffer, text.c_str(), text.size() + 1);
  if (filePart != nullptr) {
    const size_t last = text.rfind('\\');
    *filePart = last + 1 < text.size() ? buffer + last + 1 : nullptr;
  }
  return static_cast<DWORD>(text.size());
}
