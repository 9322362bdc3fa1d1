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

bool HasInvalidName(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    for (char c : name) {
      if (c == ':' || c == '/' || IsInvalidCharacter(static_cast<unsigned char>(c))) return true;
    }
  }
  return false;
}

// The names of rest (either separator) added to names, "." and ".." resolved;
// ".." never takes away the names before floor.
void AddNames(const std::string& rest, size_t floor, std::vector<std::string>* names) {
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = start;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    std::string name = rest.substr(start, end - start);
    start = end + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (names->size() > floor) names->pop_back();
      continue;
    }
    names->push_back(name);
  }
}

// Then Windows (Vista on) trims a single trailing period from any name that
// is left, but keeps two or more; the last name of a path without a final
// separator loses every trailing period and space, and goes if that is all.
std::vector<std::string> Trimmed(const std::vector<std::string>& names, bool finalSeparator) {
  std::vector<std::string> trimmed;
  for (size_t i = 0; i < names.size(); ++i) {
    std::string name = names[i];
    if (i + 1 == names.size() && !finalSeparator) {
      while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
    } else if (name.size() > 1 && name.back() == '.' && name[name.size() - 2] != '.') {
      name.pop_back();
    }
    if (!name.empty()) trimmed.push_back(name);
  }
  return trimmed;
}

// What the names after "\\?\" or "\\.\" lead to: a drive ("C:" and a
// separator; "C:" alone is the volume), "UNC" with a server and a share, or
// a device, which holds nothing of the machine's (invalid).
ResolvedPath FromDeviceNames(const std::vector<std::string>& names, bool finalSeparator) {
  ResolvedPath result;
  if (names.empty()) return result;
  const std::string& first = names[0];
  size_t rootNames = 1;
  result.rootLength = 4 + first.size();
  if (first.size() == 2 && std::isalpha(static_cast<unsigned char>(first[0])) && first[1] == ':') {
    if (names.size() == 1 && !finalSeparator) return result;
    result.location.drive = AsciiLower(first[0]);
  } else if (AsciiLower(first) == "unc" && names.size() >= 2) {
    result.location.server = names[1];
    result.rootLength += 1 + names[1].size();
    rootNames = 2;
    if (names.size() >= 3) {
      result.location.share = names[2];
      result.rootLength += 1 + names[2].size();
      rootNames = 3;
    }
  } else {
    return result;
  }
  result.location.names.assign(names.begin() + static_cast<long>(rootNames), names.end());
  result.valid = !HasInvalidName(result.location.names);
  return result;
}

// "\\?\C:\a\b" as it is written: backslashes alone separate, no name is
// resolved, trimmed or a device; ".", "..", an empty name before the end and
// an invalid character (the forward slash too) make it invalid.
ResolvedPath ResolveVerbatimPath(const std::string& path) {
  std::vector<std::string> names;
  bool finalSeparator = false;
  for (size_t start = 4; start <= path.size();) {
    size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    const std::string name = path.substr(start, end - start);
    if (name.empty() && end == path.size() && !names.empty()) {
      finalSeparator = true;
      break;
    }
    if (name.empty() || name == "." || name == "..") return ResolvedPath();
    names.push_back(name);
    start = end + 1;
  }
  return FromDeviceNames(names, finalSeparator);
}

// "\\.\C:\a" or "//?/C:/a": resolved as any path, its root the prefix alone.
ResolvedPath ResolveDevicePath(const std::string& path) {
  std::vector<std::string> names;
  AddNames(path.size() > 3 ? path.substr(3) : std::string(), 0, &names);
  const bool finalSeparator = path.size() > 3 && IsSeparator(path.back());
  return FromDeviceNames(Trimmed(names, finalSeparator), finalSeparator);
}

// "\\server\share\a": server and share as written, ".." stopping at the share.
ResolvedPath ResolveSharePath(const std::string& path) {
  ResolvedPath result;
  size_t at = 2;
  while (at < path.size() && !IsSeparator(path[at])) result.location.server += path[at++];
  while (at < path.size() && IsSeparator(path[at])) ++at;
  while (at < path.size() && !IsSeparator(path[at])) result.location.share += path[at++];
  if (result.location.server.empty()) return ResolvedPath();
  result.rootLength = 2 + result.location.server.size() +
                      (result.location.share.empty() ? 0 : 1 + result.location.share.size());
  std::vector<std::string> names;
  AddNames(path.substr(at), 0, &names);
  result.location.names = Trimmed(names, IsSeparator(path.back()));
  result.valid = !HasInvalidName(result.location.names);
  return result;
}

size_t RootLength(const WindowsLocation& location) {
  if (location.server.empty()) return 2;
  return 2 + location.server.size() + (location.share.empty() ? 0 : 1 + location.share.size());
}

}  // namespace

ResolvedPath ResolveWindowsPath(const std::string& path, const WindowsLocation& current) {
  ResolvedPath result;
  if (path.empty() || path.size() >= kRefusedPathLength) return result;
  if (path.compare(0, 4, "\\\\?\\") == 0) return ResolveVerbatimPath(path);
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    const bool device = path.size() >= 3 && (path[2] == '?' || path[2] == '.') &&
                        (path.size() == 3 || IsSeparator(path[3]));
    return device ? ResolveDevicePath(path) : ResolveSharePath(path);
  }

  std::string rest = path;
  WindowsLocation location = current;
  const bool hasDrive =
      path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
  if (hasDrive) {
    const char drive = AsciiLower(path[0]);
    rest = path.substr(2);
    // Another drive's current directory is its root.
    if (drive != current.drive || !current.server.empty() ||
        (!rest.empty() && IsSeparator(rest[0]))) {
      location.names.clear();
    }
    location.drive = drive;
    location.server.clear();
    location.share.clear();
  } else if (IsSeparator(path[0])) {
    location.names.clear();
  }
  AddNames(rest, 0, &location.names);
  location.names = Trimmed(location.names, IsSeparator(path.back()));
  // Names are checked once "." and ".." are resolved, as Windows does: a name
  // that ".." took away is never looked at. A device name is one only as the
  // last name of a path on a drive; on the way it names a folder.
  if (location.server.empty() && !location.names.empty() &&
      IsModelDeviceName(location.names.back())) {
    return result;
  }
  if (HasInvalidName(location.names)) return result;
  result.valid = true;
  result.location = location;
  result.rootLength = RootLength(location);
  return result;
}
