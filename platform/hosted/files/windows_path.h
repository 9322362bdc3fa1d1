// The Windows path grammar as pure text functions: nothing here touches a file system.
#ifndef MARLUN_HOSTED_WINDOWS_PATH_H
#define MARLUN_HOSTED_WINDOWS_PATH_H

#include <string>
#include <vector>

#include "win32_base.h"

// A path reduced to its root (a drive, a share, or a device) and the names
// below that root.
struct WindowsPath {
  char drive = 'C';                // upper-case drive letter, when the path is on a drive
  std::vector<std::string> names;  // no ".", "..", empty names; trimmed as Windows trims
  bool trailingSeparator = false;  // the text ended in a separator
  bool reservedDevice = false;     // names a device (CON, NUL, COM1, ..., or "\\.\NUL")
  // A share "\\server\share" (server empty for a drive; share empty when
  // the text names a server alone, which nothing opens).
  std::string server;
  std::string share;
  // A root of the device namespace that the machine has nothing behind: a
  // volume ("\\.\C:"), a pipe or any other device name.
  bool absentDevice = false;
  // The root as the text spells it ("\\.\c:", "\\server\share",
  // "\\?\UNC\s\t"), for a path made full; empty for "C:".
  std::string root;
};

// Whether the path is on a share.
inline bool IsOnShare(const WindowsPath& path) { return !path.server.empty(); }

// Resolves text against currentDir as Windows does: ERROR_SUCCESS with *path
// filled, or the Windows error code for a path that names nothing. A "\\?\"
// path is taken as it is written, its names untrimmed; "\\.\" paths, and
// "//?/" ones, are resolved as any other, ".." stopping at the "\\.\" itself;
// a share's "..", at the share.
DWORD ParseWindowsPath(const char* text, const WindowsPath& currentDir, WindowsPath* path);

// "C:\a\b" for the path (names joined by backslashes, "C:\" for the root),
// its root as written ("\\server\share\a", "\\.\C:\a").
std::string FormatWindowsPath(const WindowsPath& path);

// CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9 (and COM¹ to LPT³) in any case,
// with or without an extension and with trailing spaces before it, as
// Windows 10 reserves them.
bool IsReservedDeviceName(const std::string& name);

#endif
