// The Windows path grammar as pure text functions: nothing here touches a file system.
#ifndef MARLUN_HOSTED_WINDOWS_PATH_H
#define MARLUN_HOSTED_WINDOWS_PATH_H

#include <string>
#include <vector>

#include "win32_base.h"

// A path reduced to its drive and the names below that drive's root.
struct WindowsPath {
  char drive = 'C';                // upper-case drive letter
  std::vector<std::string> names;  // no ".", "..", empty names; trimmed as Windows trims
  bool trailingSeparator = false;  // the text ended in a separator
  bool reservedDevice = false;     // the last name is a device (CON, NUL, COM1, ...)
};

// Resolves text against currentDir as Windows does: ERROR_SUCCESS with *path
// filled, or the Windows error code for a path that names nothing. A "\\?\"
// path is taken as it is written, its names untrimmed.
DWORD ParseWindowsPath(const char* text, const WindowsPath& currentDir, WindowsPath* path);

// "C:\a\b" for the path (names joined by backslashes, "C:\" for the root).
std::string FormatWindowsPath(const WindowsPath& path);

// CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9 (and COM¹ to LPT³) in any case,
// with or without an extension and with trailing spaces before it, as
// Windows 10 reserves them.
bool IsReservedDeviceName(const std::string& name);

#endif
