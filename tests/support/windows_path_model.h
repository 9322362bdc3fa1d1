// How Windows reads a path, as text in and names out: drive, current
// directory, separators, "." and "..", trailing dots and spaces, and the
// names it refuses. The oracle of the hostile-tail tests; touches no files.
#ifndef MARLUN_TESTS_HOSTILE_WINDOWS_PATH_MODEL_H
#define MARLUN_TESTS_HOSTILE_WINDOWS_PATH_MODEL_H

#include <string>
#include <vector>

struct WindowsLocation {
  char drive = 'c';                // lower case, on a drive
  std::vector<std::string> names;  // below the drive's or share's root
  std::string server;              // on a share "\\server\share", both as written; empty on a drive
  std::string share;               // empty when a path names a server alone
};

struct ResolvedPath {
  bool valid = false;
  WindowsLocation location;
  size_t rootLength = 0;  // of the root as the full path writes it: 2 for "C:", 6 for "\\.\C:"
};

// An ANSI path of this many characters or more is refused
// (ERROR_FILENAME_EXCED_RANGE); 260 characters still pass, as observed under Wine.
constexpr size_t kRefusedPathLength = 261;

// CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9 (and with the superscript digits
// of code page 1252), also with an extension or trailing spaces before it.
bool IsModelDeviceName(const std::string& name);

// Resolves path against the current directory (a drive's or a share's); a
// "\\?\X:\" or "\\?\UNC\server\share\" path is taken as it is written,
// a "\\.\" one (or "//?/") resolved as any other with "\\.\" as its root, a
// "\\server\share" one with the share as its root. Invalid for an empty or
// too long path, a device of the device namespace (a volume, NUL, a pipe),
// and for invalid characters, a stray colon or a reserved device name as the
// last name of a DOS path that remains once "." and ".." are resolved (on the
// way it names a folder). A name that trailing dots and spaces reduce to
// nothing is dropped.
ResolvedPath ResolveWindowsPath(const std::string& path, const WindowsLocation& current);

#endif
