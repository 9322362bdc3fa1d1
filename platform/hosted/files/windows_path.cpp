// Windows path grammar: drive, separators, "." and "..", trailing dots and
// spaces, invalid and reserved names. Text in, text out.
#include "files/windows_path.h"

#include <string.h>

#include "core/ascii.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Characters no Windows file name may hold; ':' is legal only after a drive letter.
bool IsInvalidNameCharacter(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return (u >= 1 && u <= 31) || strchr("\"<>|?*:", c) != nullptr;
}

bool HasInvalidCharacter(const std::string& name) {
  for (char c : name) {
    if (IsInvalidNameCharacter(c)) return true;
  }
  return false;
}

// The object names the device namespace holds for the devices the stand-in
// answers as devices: the names alone, without an extension.
bool IsDeviceObjectName(const std::string& name) {
  return !name.empty() && name.find('.') == std::string::npos && name.back() != ' ' &&
         IsReservedDeviceName(name);
}

// What the first names of a device namespace path (after "\\.\" or "\\?\",
// prefix as written) name: a drive ("C:" and a separator; "C:" alone is the
// volume), a share ("UNC", server and share) or another device. The names
// below that root are left in result->names.
DWORD InterpretDeviceRoot(const std::string& prefix, std::vector<std::string> names,
                          WindowsPath* result) {
  if (names.empty()) return ERROR_BAD_PATHNAME;
  const std::string first = names.front();
  size_t rootNames = 1;
  result->root = prefix + first;
  if (first.size() == 2 && IsAsciiLetter(first[0]) && first[1] == ':') {
    result->drive = AsciiUpper(first[0]);
    result->absentDevice = names.size() == 1 && !result->trailingSeparator;
  } else if (EqualIgnoringAsciiCase(first, "UNC")) {
    if (names.size() < 2) return ERROR_BAD_PATHNAME;
    result->server = names[1];
    result->root += "\\" + names[1];
    rootNames = 2;
    if (names.size() > 2) {
      result->share = names[2];
      result->root += "\\" + names[2];
      rootNames = 3;
    }
  } else {
    result->reservedDevice = IsDeviceObjectName(first);
    result->absentDevice = !result->reservedDevice;
  }
  result->names.assign(names.begin() + static_cast<long>(rootNames), names.end());
  return ERROR_SUCCESS;
}

// "\\?\C:\a\b" names C:\a\b as it is written: backslashes alone separate,
// nothing is resolved or trimmed and no name is a DOS device. An empty name
// (but after the last separator), ".", "..", and a character no name may hold
// (the forward slash among them) fail as an invalid name. "\\?\UNC\s\t\"
// is a share; any other first name, a device.
DWORD ParseVerbatimPath(const char* text, WindowsPath* result) {
  if (text[4] == '\0') return ERROR_BAD_PATHNAME;
  std::vector<std::string> names;
  std::string name;
  for (const char* p = text + 4;; ++p) {
    if (*p != '\0' && *p != '\\') {
      name += *p;
      continue;
    }
    if (*p == '\0' && name.empty() && !names.empty()) {
      result->trailingSeparator = true;
      break;
    }
    if (name.empty() || name == "." || name == "..") return ERROR_INVALID_NAME;
    names.push_back(name);
    name.clear();
    if (*p == '\0') break;
  }
  return InterpretDeviceRoot("\\\\?\\", names, result);
}

// As Windows from Vista on trims a name once "." and ".." are resolved: a
// name that ends in a single period loses it ("a." becomes "a"), while one
// that ends in several keeps them ("a.." and "..." are names); the last name
// of a path that does not end in a separator loses all its trailing periods
// and spaces. Other trailing spaces stay part of the name.
void TrimName(std::string* name, bool lastOfPath) {
  size_t end = name->size();
  if (lastOfPath) {
    while (end > 0 && ((*name)[end - 1] == '.' || (*name)[end - 1] == ' ')) --end;
  } else if (end >= 1 && (*name)[end - 1] == '.' && (end == 1 || (*name)[end - 2] != '.')) {
    --end;
  }
  name->resize(end);
}

// Adds one name of the text to names, resolving "." and ".." (which stops at the root).
void AppendName(const std::string& name, std::vector<std::string>* names) {
  if (name.empty() || name == ".") return;
  if (name == "..") {
    if (!names->empty()) names->pop_back();
    return;
  }
  names->push_back(name);
}

void AppendNames(const char* rest, std::vector<std::string>* names) {
  std::string name;
  for (const char* p = rest;; ++p) {
    if (*p == '\0' || IsSeparator(*p)) {
      AppendName(name, names);
      name.clear();
      if (*p == '\0') return;
    } else {
      name += *p;
    }
  }
}

// Trims every name that "." and ".." left; a name trimmed to nothing goes.
void TrimNames(bool trailingSeparator, std::vector<std::string>* names) {
  std::vector<std::string> trimmed;
  for (size_t i = 0; i < names->size(); ++i) {
    std::string name = (*names)[i];
    TrimName(&name, i + 1 == names->size() && !trailingSeparator);
    if (!name.empty()) trimmed.push_back(name);
  }
  names->swap(trimmed);
}

// Invalid characters anywhere fail the path (a forward slash too, which
// only a "\\?\" path can hold in a name). With dosDevices, a device name is
// a device as the last name; on the way it is an ordinary folder's name.
// Shares and the device namespace have no DOS device names.
DWORD CheckNames(bool dosDevices, WindowsPath* path) {
  for (const std::string& name : path->names) {
    if (HasInvalidCharacter(name) || name.find('/') != std::string::npos) {
      return ERROR_INVALID_NAME;
    }
  }
  if (dosDevices) {
    path->reservedDevice = !path->names.empty() && IsReservedDeviceName(path->names.back());
  }
  return ERROR_SUCCESS;
}

// "\\.\C:\a" (or "//?/C:/a"): resolved and trimmed as any other path, with
// "\\.\" as its root, which ".." never climbs above (it may take "C:" away).
DWORD ParseDevicePath(const char* text, WindowsPath* result) {
  const std::string prefix = std::string("\\\\") + text[2] + "\\";
  std::vector<std::string> names;
  AppendNames(text + 3, &names);
  result->trailingSeparator = text[3] != '\0' && IsSeparator(text[strlen(text) - 1]);
  TrimNames(result->trailingSeparator, &names);
  return InterpretDeviceRoot(prefix, names, result);
}

// "\\server\share\a": the server and share names as written (separators
// between them collapsed); the names below resolved and trimmed, ".." never
// climbing above the share. A server alone leaves the share empty.
DWORD ParseSharePath(const char* text, WindowsPath* result) {
  const char* p = text + 2;
  while (*p != '\0' && !IsSeparator(*p)) result->server += *p++;
  while (IsSeparator(*p)) ++p;
  while (*p != '\0' && !IsSeparator(*p)) result->share += *p++;
  if (result->server.empty()) return ERROR_BAD_PATHNAME;
  result->root = "\\\\" + result->server;
  if (!result->share.empty()) result->root += "\\" + result->share;
  AppendNames(p, &result->names);
  result->trailingSeparator = IsSeparator(text[strlen(text) - 1]);
  TrimNames(result->trailingSeparator, &result->names);
  return ERROR_SUCCESS;
}

// "C:\a", "\\a", "C:a" and "a": relative names start from the current
// directory (a drive's or a share's), a root-relative path from its root, and
// a drive-relative one on another drive from that drive's root.
void ParseDosPath(const char* text, const WindowsPath& currentDir, WindowsPath* result) {
  const char* rest = text;
  bool onCurrent = true;
  if (IsAsciiLetter(text[0]) && text[1] == ':') {
    result->drive = AsciiUpper(text[0]);
    onCurrent = result->drive == currentDir.drive && !IsOnShare(currentDir);
    rest = text + 2;
  } else {
    result->drive = currentDir.drive;
    result->server = currentDir.server;
    result->share = currentDir.share;
    result->root = currentDir.root;
  }
  if (!IsSeparator(rest[0]) && onCurrent) result->names = currentDir.names;
  AppendNames(rest, &result->names);
  result->trailingSeparator = IsSeparator(text[strlen(text) - 1]);
  TrimNames(result->trailingSeparator, &result->names);
}

// A root of the device namespace that is neither a drive nor a share.
bool HasDeviceRoot(const WindowsPath& path) {
  return path.absentDevice || (path.reservedDevice && !path.root.empty());
}

}  // namespace

bool IsReservedDeviceName(const std::string& name) {
  std::string base = name.substr(0, name.find('.'));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (const char* device : {"CON", "PRN", "AUX", "NUL"}) {
    if (EqualIgnoringAsciiCase(base, device)) return true;
  }
  // COM1-COM9 and LPT1-LPT9, and with the code page's superscript digits ¹ ² ³.
  const unsigned char digit = base.size() == 4 ? static_cast<unsigned char>(base[3]) : 0;
  if ((digit < '1' || digit > '9') && digit != 0xB9 && digit != 0xB2 && digit != 0xB3) {
    return false;
  }
  const std::string stem = base.substr(0, 3);
  return EqualIgnoringAsciiCase(stem, "COM") || EqualIgnoringAsciiCase(stem, "LPT");
}

DWORD ParseWindowsPath(const char* text, const WindowsPath& currentDir, WindowsPath* path) {
  if (text == nullptr || text[0] == '\0') return ERROR_PATH_NOT_FOUND;
  // The ANSI entry points take at most MAX_PATH characters.
  if (strnlen(text, MAX_PATH + 1) > MAX_PATH) return ERROR_FILENAME_EXCED_RANGE;
  WindowsPath result;
  DWORD error = ERROR_SUCCESS;
  bool dosDevices = false;
  if (strncmp(text, "\\\\?\\", 4) == 0) {
    error = ParseVerbatimPath(text, &result);
  } else if (IsSeparator(text[0]) && IsSeparator(text[1])) {
    const bool deviceNamespace =
        (text[2] == '?' || text[2] == '.') && (text[3] == '\0' || IsSeparator(text[3]));
    error = deviceNamespace ? ParseDevicePath(text, &result) : ParseSharePath(text, &result);
  } else {
    ParseDosPath(text, currentDir, &result);
    dosDevices = !IsOnShare(result);
  }
  if (error == ERROR_SUCCESS) error = CheckNames(dosDevices, &result);
  if (error == ERROR_SUCCESS) *path = result;
  return error;
}

std::string FormatWindowsPath(const WindowsPath& path) {
  std::string text = path.root.empty() ? std::string(1, path.drive) + ":" : path.root;
  for (const std::string& name : path.names) text += "\\" + name;
  // A drive's root is written with its separator; a share's and a device's without.
  if (path.names.empty() && !IsOnShare(path) && !HasDeviceRoot(path)) text += "\\";
  return text;
}
