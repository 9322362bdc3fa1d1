// The path rule written out for the tests, independently of the stand-in.
#include "windows_path_model.h"

#include <cctype>

#include "ascii_case.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Besides these, a colon is invalid anywhere but after the drive letter.
bool IsInvalidCharacter(unsigned char c) {
  return (c >= 1 && c <= 31) || c == '"' || c == '<' || c == '>' || c == '|' || c == '?' ||
         c == '*';
}

}  // namespace

// CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9 (the digit also superscript 1, 2
// or 3 of code page 1252), also with an extension or trailing spaces before it.
bool IsModelDeviceName(const std::string& name) {
  std::string base = AsciiLower(name.substr(0, name.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  if (base == "con" || base == "prn" || base == "aux" || base == "nul") return true;
  if (base.size() != 4 || (base.compare(0, 3, "com") != 0 && base.compare(0, 3, "lpt") != 0)) {
    return false;
  }
  const unsigned char digit = static_cast<unsigned char>(base[3]);
  return (digit >= '1' && digit <= '9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
}

namespace {

// "\\?\C:\a\b" as it is written: backslashes alone separate, no name is
// resolved, trimmed or a device; ".", "..", an empty name before the end and
// an invalid character (the forward slash too) make it invalid.
ResolvedPath ResolveVerbatimPath(const std::string& path) {
  ResolvedPath result;
  if (path.size() < 7 || !std::isalpha(static_cast<unsigned char>(path[4])) || path[5] != ':' ||
      path[6] != '\\') {
    return result;
  }
  result.location.drive = AsciiLower(path[4]);
  for (size_t start = 7; start < path.size();) {
    size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    const std::string name = path.substr(start, end - start);
    if (name.empty() || name == "." || name == "..") return ResolvedPath();
    for (char c : name) {
      if (c == ':' || c == '/' || IsInvalidCharacter(static_cast<unsigned char>(c))) {
        return ResolvedPath();
      }
    }
    result.location.names.push_back(name);
    start = end + 1;
  }
  result.valid = true;
  return result;
}

}  // namespace

ResolvedPath ResolveWindowsPath(const std::string& path, const WindowsLocation& current) {
  ResolvedPath result;
  if (path.empty() || path.size() >= kRefusedPathLength) return result;
  if (path.compare(0, 4, "\\\\?\\") == 0) return ResolveVerbatimPath(path);
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) return result;

  std::string rest = path;
  WindowsLocation location = current;
  const bool hasDrive =
      path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
  if (hasDrive) {
    const char drive = AsciiLower(path[0]);
    rest = path.substr(2);
    // Another drive's current directory is its root.
    if (drive != current.drive || (!rest.empty() && IsSeparator(rest[0]))) location.names.clear();
    location.drive = drive;
  } else if (IsSeparator(path[0])) {
    location.names.clear();
  }

  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = start;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    std::string name = rest.substr(start, end - start);
    start = end + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (!location.names.empty()) location.names.pop_back();
      continue;
    }
    location.names.push_back(name);
  }
  // Then Windows (Vista on) trims a single trailing period from any name that
  // is left, but keeps two or more; the last name of a path without a final
  // separator loses every trailing period and space, and goes if that is all.
  const bool finalSeparator = IsSeparator(path.back());
  std::vector<std::string> trimmed;
  for (size_t i = 0; i < location.names.size(); ++i) {
    std::string name = location.names[i];
    if (i + 1 == location.names.size() && !finalSeparator) {
      while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
    } else if (name.size() > 1 && name.back() == '.' && name[name.size() - 2] != '.') {
      name.pop_back();
    }
    if (!name.empty()) trimmed.push_back(name);
  }
  location.names = trimmed;
  // Names are checked once "." and ".." are resolved, as Windows does: a name
  // that ".." took away is never looked at. A device name is one only as the
  // last name; on the way it names a folder.
  if (!location.names.empty() && IsModelDeviceName(location.names.back())) return result;
  for (const std::string& name : location.names) {
    for (char c : name) {
      if (c == ':' || IsInvalidCharacter(static_cast<unsigned char>(c))) return result;
    }
  }
  result.valid = true;
  result.location = location;
  return result;
}
