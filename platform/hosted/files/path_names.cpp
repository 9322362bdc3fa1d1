// Stands for GetShortPathNameA and GetLongPathNameA on the machine's drive
// folders: an existing path written in each name's short (8.3) or long form.
// Relative paths are answered made absolute, as GetFullPathNameA makes them.
#include <fcntl.h>
#include <string.h>

#include <string>
#include <vector>

#include "files/current_directory.h"
#include "files/drive_folder.h"
#include "files/file_call_observer.h"
#include "files/short_names.h"
#include "files/windows_path.h"
#include "win32.h"

namespace {

std::vector<std::string> SplitHostPath(const std::string& hostPath) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start < hostPath.size()) {
    const size_t slash = hostPath.find('/', start);
    const size_t end = slash == std::string::npos ? hostPath.size() : slash;
    names.push_back(hostPath.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

// The path text in which each name of the existing path is in its short
// form (wantShort) or as the drive folder holds it.
DWORD PathInForm(LPCSTR text, bool wantShort, std::string* result) {
  if (text == nullptr) return ERROR_INVALID_PARAMETER;
  WindowsPath path;
  DWORD error = ParseWindowsPath(text, HostedCurrentDirectory(), &path);
  if (error == ERROR_SUCCESS && path.reservedDevice) error = ERROR_FILE_NOT_FOUND;
  DriveEntry entry;
  if (error == ERROR_SUCCESS) error = FindDriveEntry(path, &entry);
  if (error != ERROR_SUCCESS) return error;
  std::vector<std::string> names = SplitHostPath(entry.parentPath);
  if (!entry.name.empty()) names.push_back(entry.name);
  // Shares make no short names; the root stays as the text spells it.
  const bool shortNames = wantShort && !IsOnShare(path) && DriveHasShortNames(path.drive);
  WindowsPath root = path;
  root.names.clear();
  *result = FormatWindowsPath(root);
  if (result->back() == '\\') result->pop_back();
  std::string parent;
  for (const std::string& name : names) {
    std::string written = name;
    if (shortNames) {
      HostFd dir(OpenBelowDrive(entry.drive.get(), parent, O_RDONLY | O_DIRECTORY));
      written = dir.valid() ? ShortNameIn(dir.get(), name) : std::string();
      if (written.empty()) return ERROR_FILE_NOT_FOUND;  // renamed meanwhile
    }
    *result += "\\" + written;
    parent = parent.empty() ? name : parent + "/" + name;
  }
  if ((names.empty() && !IsOnShare(path)) || path.trailingSeparator) *result += "\\";
  return ERROR_SUCCESS;
}

DWORD Answer(LPCSTR text, bool wantShort, LPSTR buffer, DWORD size) {
  std::string result;
  const DWORD error = PathInForm(text, wantShort, &result);
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return 0;
  }
  if (buffer == nullptr || result.size() >= size) return static_cast<DWORD>(result.size() + 1);
  memcpy(buffer, result.c_str(), result.size() + 1);
  return static_cast<DWORD>(result.size());
}

}  // namespace

DWORD WINAPI GetShortPathNameA(LPCSTR longPath, LPSTR shortPath, DWORD size) {
  ObserveFileCall("GetShortPathNameA", longPath);
  return Answer(longPath, true, shortPath, size);
}

DWORD WINAPI GetLongPathNameA(LPCSTR shortPath, LPSTR longPath, DWORD size) {
  ObserveFileCall("GetLongPathNameA", shortPath);
  return Answer(shortPath, false, longPath, size);
}
