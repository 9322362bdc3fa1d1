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

// "\\server\share" is a network path; "\\?\" and "\\.\" open the device namespace.
DWORD ClassifyDoubleSeparator(const char* text) {
  const bool deviceNamespace =
      (text[2] == '?' || text[2] == '.') && (text[3] == '\0' || IsSeparator(text[3]));
  return deviceNamespace ? ERROR_BAD_PATHNAME : ERROR_BAD_NETPATH;
}

// "\\?\C:\a\b" names C:\a\b as it is written: backslashes alone separate,
// nothing is resolved or trimmed and no name is a device. An empty name
// (but after the last separator), ".", "..", and a character no name may hold
// (the forward slash among them) fail as an invalid name. Other roots of the
// namespace (volumes, "UNC\" shares) name nothing on the machine.
DWORD ParseVerbatimPath(const char* text, WindowsPath* path) {
  const char* rest = text + 4;
  if (!IsAsciiLetter(rest[0]) || rest[1] != ':' || rest[2] != '\\') {
    return strncmp(rest, "UNC\\", 4) == 0 ? ERROR_BAD_NETPATH : ERROR_BAD_PATHNAME;
  }
  WindowsPath result;
  result.drive = AsciiUpper(rest[0]);
  std::string name;
  for (const char* p = rest + 3;; ++p) {
    if (*p != '\0' && *p != '\\') {
      name += *p;
      continue;
    }
    if (*p == '\0' && name.empty()) {
      result.trailingSeparator = true;
      break;
    }
    if (name.empty() || name == "." || name == ".." || HasInvalidCharacter(name) ||
        name.find('/') != std::string::npos) {
      return ERROR_INVALID_NAME;
    }
    result.names.push_back(name);
    name.clear();
    if (*p == '\0') break;
  }
  *path = result;
  return ERROR_SUCCESS;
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

// Invalid characters anywhere fail the path; a device name is a device only
// as the last name: on the way it is an ordinary folder's name.
DWORD CheckNames(WindowsPath* path) {
  for (const std::string& name : path->names) {
    if (HasInvalidCharacter(name)) return ERROR_INVALID_NAME;
  }
  path->reservedDevice = !path->names.empty() && IsReservedDeviceName(path->names.back());
  return ERROR_SUCCESS;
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
  if (strncmp(text, "\\\\?\\", 4) == 0) return ParseVerbatimPath(text, path);
  if (IsSeparator(text[0]) && IsSeparator(text[1])) return ClassifyDoubleSeparator(text);

  WindowsPath result;
  const char* rest = text;
  result.drive = currentDir.drive;
  if (IsAsciiLetter(text[0]) && text[1] == ':') {
    result.drive = AsciiUpper(text[0]);
    rest = text + 2;
  }
  // Relative names start from the current directory, or from the root of another drive.
  if (!IsSeparator(rest[0]) && result.drive == currentDir.drive) result.names = currentDir.names;
  AppendNames(rest, &result.names);
  result.trailingSeparator = IsSeparator(text[strlen(text) - 1]);
  TrimNames(result.trailingSeparator, &result.names);

  const DWORD error = CheckNames(&result);
  if (error == ERROR_SUCCESS) *path = result;
  return error;
}

std::string FormatWindowsPath(const WindowsPath& path) {
  std::string text(1, path.drive);
  text += ":";
  for (const std::string& name : path.names) text += "\\" + name;
  if (path.names.empty()) text += "\\";
  return text;
}
