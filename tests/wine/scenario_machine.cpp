// Files and directories are made and read through literal \\?\ paths of the
// wide calls, so that names ending in periods or blanks and paths past
// MAX_PATH are made exactly as the description spells them.
#include "scenario_machine.h"

#include <cstdio>
#include <cstring>
#include <set>

#include "probe_report.h"
#include "runner_link.h"

namespace {

constexpr char kUninstallParent[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
constexpr char kUninstall[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr char kWow64Prefix[] = "HKLM\\SOFTWARE\\WOW6432Node\\";

std::wstring Literal(const std::string& path) {
  std::wstring wide(path.size() + 1, L'\0');
  const int length =
      MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, &wide[0], static_cast<int>(wide.size()));
  wide.resize(length > 0 ? static_cast<size_t>(length - 1) : 0);
  return L"\\\\?\\" + wide;
}

DWORD AttributesOf(const std::string& path) { return GetFileAttributesW(Literal(path).c_str()); }

struct KeyPlace {
  HKEY root;
  std::string subkey;
  REGSAM view;
};

// The root, subkey and view a description's key names.
bool PlaceOfKey(const std::string& key, int bits, KeyPlace* place) {
  const REGSAM own = bits == 64 ? KEY_WOW64_64KEY : IsWow64() ? KEY_WOW64_32KEY : 0;
  if (_strnicmp(key.c_str(), kWow64Prefix, sizeof kWow64Prefix - 1) == 0) {
    *place = {HKEY_LOCAL_MACHINE, "SOFTWARE\\" + key.substr(sizeof kWow64Prefix - 1),
              KEY_WOW64_32KEY};
    return true;
  }
  if (_strnicmp(key.c_str(), "HKLM\\", 5) == 0)
    *place = {HKEY_LOCAL_MACHINE, key.substr(5), own};
  else if (_strnicmp(key.c_str(), "HKCU\\", 5) == 0)
    *place = {HKEY_CURRENT_USER, key.substr(5), own};
  else
    return false;
  return true;
}

bool KeyExists(const KeyPlace& place) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(place.root, place.subkey.c_str(), 0, KEY_READ | place.view, &key) !=
      ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return true;
}

bool ValueExists(const KeyPlace& place, const std::string& name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(place.root, place.subkey.c_str(), 0, KEY_READ | place.view, &key) !=
      ERROR_SUCCESS)
    return false;
  const bool found =
      RegQueryValueExA(key, name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(key);
  return found;
}

bool ItemPresent(const MachineItem& item, int bits) {
  if (item.kind == "file" || item.kind == "dir") {
    const DWORD attributes = AttributesOf(item.path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    return ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) == (item.kind == "dir");
  }
  KeyPlace place;
  if (!PlaceOfKey(item.path, bits, &place)) return false;
  return item.kind == "key" ? KeyExists(place) : ValueExists(place, item.name);
}

bool Listed(const std::vector<std::string>& labels, const std::string& label) {
  for (const std::string& listed : labels)
    if (listed == label) return true;
  return false;
}

// Makes the directory and every missing parent; records what it made.
bool MakeDirectories(const std::string& path, MadeMachine* machine) {
  for (size_t at = path.find('\\', 3);; at = path.find('\\', at + 1)) {
    const std::string part = path.substr(0, at);
    if (AttributesOf(part) == INVALID_FILE_ATTRIBUTES) {
      if (!CreateDirectoryW(Literal(part).c_str(), nullptr)) return false;
      machine->made.push_back({MadeThing::kDirectory, Literal(part), nullptr, "", 0, ""});
    }
    if (at == std::string::npos) return true;
  }
}

std::string Parent(const std::string& path) {
  const size_t at = path.rfind('\\');
  return at == std::string::npos || at < 3 ? path.substr(0, 3) : path.substr(0, at);
}

bool MakeFile(const std::string& path, const char* copyFrom, MadeMachine* machine) {
  if (!MakeDirectories(Parent(path), machine)) return false;
  const std::wstring literal = Literal(path);
  if (copyFrom != nullptr) {
    std::wstring source(std::strlen(copyFrom) + 1, L'\0');
    MultiByteToWideChar(CP_ACP, 0, copyFrom, -1, &source[0], static_cast<int>(source.size()));
    if (!CopyFileW(source.c_str(), literal.c_str(), TRUE)) return false;
  } else {
    HANDLE file = CreateFileW(literal.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const std::string text = "marlith test file: " + path + "\n";
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
  }
  machine->made.push_back({MadeThing::kFile, literal, nullptr, "", 0, ""});
  return true;
}

// Creates the key and its missing parents; records the ones it made.
bool MakeKey(const KeyPlace& place, MadeMachine* machine, HKEY* opened) {
  *opened = nullptr;
  for (size_t at = place.subkey.find('\\');; at = place.subkey.find('\\', at + 1)) {
    const std::string part = place.subkey.substr(0, at);
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExA(place.root, part.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | place.view,
                        nullptr, &key, &disposition) != ERROR_SUCCESS)
      return false;
    if (disposition == REG_CREATED_NEW_KEY)
      machine->made.push_back({MadeThing::kKey, L"", place.root, part, place.view, ""});
    if (at == std::string::npos) {
      *opened = key;
      return true;
    }
    RegCloseKey(key);
  }
}

bool MadeKeyAt(const MadeMachine& machine, const KeyPlace& place) {
  for (const MadeThing& thing : machine.made)
    if (thing.kind == MadeThing::kKey && thing.root == place.root && thing.view == place.view &&
        lstrcmpiA(thing.subkey.c_str(), place.subkey.c_str()) == 0)
      return true;
  return false;
}

bool MakeRegistryItem(const MachineItem& item, int bits, MadeMachine* machine) {
  KeyPlace place;
  HKEY key = nullptr;
  if (!PlaceOfKey(item.path, bits, &place) || !MakeKey(place, machine, &key)) return false;
  bool ok = true;
  if (item.kind == "value") {
    ok = item.dword ? RegSetValueExA(key, item.name.c_str(), 0, REG_DWORD,
                                     reinterpret_cast<const BYTE*>(&item.dwordData),
                                     sizeof item.dwordData) == ERROR_SUCCESS
                    : RegSetValueExA(key, item.name.c_str(), 0, REG_SZ,
                                     reinterpret_cast<const BYTE*>(item.data.c_str()),
                                     static_cast<DWORD>(item.data.size() + 1)) == ERROR_SUCCESS;
    if (ok && !MadeKeyAt(*machine, place))
      machine->made.push_back(
          {MadeThing::kValue, L"", place.root, place.subkey, place.view, item.name});
  }
  RegCloseKey(key);
  return ok;
}

// Renames the template's bar class msctls_progress32 (UTF-16, any case) to
// ...progress99, a class that does not exist, in the program's copy.
bool BreakBarClass(const std::string& path) {
  HANDLE file = CreateFileW(Literal(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::string bytes(GetFileSize(file, nullptr), '\0');
  DWORD read = 0;
  bool ok = ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr) &&
            read == bytes.size();
  const char kClass[] = "progress32";
  size_t found = std::string::npos;
  for (size_t at = 0; ok && found == std::string::npos && at + 20 <= bytes.size(); ++at) {
    size_t i = 0;
    while (i < 10 && bytes[at + 2 * i + 1] == '\0' &&
           (bytes[at + 2 * i] | 0x20) == (kClass[i] | 0x20))
      ++i;
    if (i == 10) found = at;
  }
  ok = ok && found != std::string::npos;
  if (ok) {
    const char nines[4] = {'9', '\0', '9', '\0'};
    DWORD written = 0;
    SetFilePointer(file, static_cast<LONG>(found + 16), nullptr, FILE_BEGIN);
    ok = WriteFile(file, nines, sizeof nines, &written, nullptr) && written == sizeof nines;
  }
  CloseHandle(file);
  return ok;
}

bool SamePath(const std::string& left, const std::string& right) {
  return lstrcmpiA(left.c_str(), right.c_str()) == 0;
}

// The layout of a mount point's reparse data, as the platform documents it
// (REPARSE_DATA_BUFFER, MountPointReparseBuffer).
struct MountPointData {
  DWORD tag;
  WORD dataLength;
  WORD reserved;
  WORD substituteOffset;
  WORD substituteLength;
  WORD printOffset;
  WORD printLength;
  WCHAR names[1024];
};

constexpr DWORD kMountPointTag = 0xA0000003;    // IO_REPARSE_TAG_MOUNT_POINT
constexpr DWORD kSetReparsePoint = 0x000900A4;  // FSCTL_SET_REPARSE_POINT

// A junction at path to the directory target, as an ordinary user may make
// one (no privilege needed, unlike a symbolic link).
bool MakeJunction(const std::string& path, const std::string& target) {
  const std::wstring link = Literal(path);
  const std::wstring printName = Literal(target).substr(4);
  const std::wstring substitute = L"\\??\\" + printName;
  MountPointData data;
  ZeroMemory(&data, sizeof data);
  const size_t characters = substitute.size() + 1 + printName.size() + 1;
  if (characters > sizeof data.names / sizeof data.names[0]) return false;
  std::memcpy(data.names, substitute.c_str(), (substitute.size() + 1) * sizeof(WCHAR));
  std::memcpy(data.names + substitute.size() + 1, printName.c_str(),
              (printName.size() + 1) * sizeof(WCHAR));
  data.tag = kMountPointTag;
  data.substituteLength = static_cast<WORD>(substitute.size() * sizeof(WCHAR));
  data.printOffset = static_cast<WORD>((substitute.size() + 1) * sizeof(WCHAR));
  data.printLength = static_cast<WORD>(printName.size() * sizeof(WCHAR));
  data.dataLength = static_cast<WORD>(8 + characters * sizeof(WCHAR));
  if (!CreateDirectoryW(link.c_str(), nullptr)) return false;
  HANDLE handle = CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  DWORD returned = 0;
  const bool made = handle != INVALID_HANDLE_VALUE &&
                    DeviceIoControl(handle, kSetReparsePoint, &data, 8 + data.dataLength, nullptr,
                                    0, &returned, nullptr);
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  if (!made) RemoveDirectoryW(link.c_str());
  return made;
}

// A user's link: under Wine the runner makes it on the host (a link there
// that an ordinary user owns); on Windows a junction.
bool MakeLink(const std::string& path, const std::string& target, MadeMachine* machine) {
  if (!MakeDirectories(Parent(path), machine)) return false;
  if (RunnerAttached()) {
    if (!AskRunner("link %s|%s", path.c_str(), target.c_str())) return false;
    machine->made.push_back({MadeThing::kRunnersLink, Literal(path), nullptr, "", 0, ""});
    return true;
  }
  if (!MakeJunction(path, target)) return false;
  machine->made.push_back({MadeThing::kLink, Literal(path), nullptr, "", 0, ""});
  return true;
}

// What is already there that the scenario would make: nothing may be.
std::string ForeignItem(const ScenarioDescription& scenario) {
  for (const MachineItem& item : scenario.items) {
    // A key that is only a parent of the run's (Uninstall itself) may be
    // there when the run must leave it.
    if (ItemPresent(item, scenario.bits) &&
        !(item.kind == "key" && Listed(scenario.kept, item.Label())))
      return item.Label();
  }
  for (const std::string* path : {&scenario.run.exe, &scenario.plant, &scenario.marker})
    if (!path->empty() && PathExists(*path)) return "file " + *path;
  for (const auto& link : scenario.links)
    if (PathExists(link.first)) return "link " + link.first;
  return "";
}

void RemoveTree(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    DeleteFileW(path.c_str());
    return;
  }
  // A link or junction goes itself; nothing is removed through it.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        if (std::wcscmp(found.cFileName, L".") != 0 && std::wcscmp(found.cFileName, L"..") != 0)
          RemoveTree(path + L"\\" + found.cFileName);
      } while (FindNextFileW(search, &found));
      FindClose(search);
    }
  }
  RemoveDirectoryW(path.c_str());
}

void DeleteKeyTree(HKEY root, const std::string& subkey, REGSAM view) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, subkey.c_str(), 0, KEY_ALL_ACCESS | view, &key) != ERROR_SUCCESS) return;
  char child[256];
  for (;;) {
    DWORD length = sizeof child;
    if (RegEnumKeyExA(key, 0, child, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    const std::string below = subkey + "\\" + child;
    DeleteKeyTree(root, below, view);
    if (KeyExists({root, below, view})) break;  // could not go: no endless loop
  }
  RegCloseKey(key);
  using DeleteKeyEx = LONG(WINAPI*)(HKEY, LPCSTR, REGSAM, DWORD);
  const auto deleteKeyEx = reinterpret_cast<DeleteKeyEx>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("advapi32.dll"), "RegDeleteKeyExA")));
  if (view != 0 && deleteKeyEx != nullptr)
    deleteKeyEx(root, subkey.c_str(), view, 0);
  else
    RegDeleteKeyA(root, subkey.c_str());
}

std::string Narrow(const std::wstring& wide) {
  char text[1100] = "";
  WideCharToMultiByte(CP_ACP, 0, wide.c_str() + 4, -1, text, sizeof text - 1, nullptr, nullptr);
  return text;
}

bool IsLinkMade(const ScenarioDescription& scenario, const std::string& path) {
  for (const auto& link : scenario.links)
    if (lstrcmpiA(link.first.c_str(), path.c_str()) == 0) return true;
  return false;
}

// "d PATH", "f PATH read-only" or "l PATH" for a path and all below it; a
// link is listed and never followed (Wine shows a host link as what it leads
// to, so the scenario's own links are known by their paths).
void ListTree(const ScenarioDescription& scenario, const std::string& path,
              std::set<std::string>* lines) {
  const std::wstring literal = Literal(path);
  const DWORD attributes = GetFileAttributesW(literal.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || IsLinkMade(scenario, path);
  const bool directory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  lines->insert(std::string(link        ? "l "
                            : directory ? "d "
                                        : "f ") +
                path + ((attributes & FILE_ATTRIBUTE_READONLY) != 0 ? " read-only" : ""));
  if (!directory || link) return;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((literal + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (std::wcscmp(found.cFileName, L".") == 0 || std::wcscmp(found.cFileName, L"..") == 0)
      continue;
    char name[MAX_PATH * 2] = "";
    WideCharToMultiByte(CP_ACP, 0, found.cFileName, -1, name, sizeof name - 1, nullptr, nullptr);
    ListTree(scenario, path + "\\" + name, lines);
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

// Text in double quotes with backslashes and quotes escaped, as a
// registry-editor file writes names and string data.
std::string Quoted(const char* text, size_t length) {
  std::string quoted = "\"";
  for (size_t i = 0; i < length && text[i] != '\0'; ++i) {
    if (text[i] == '\\' || text[i] == '"') quoted += '\\';
    quoted += text[i];
  }
  return quoted + "\"";
}

std::string ValueLine(const char* name, DWORD type, const BYTE* data, DWORD size) {
  std::string line = name[0] == '\0' ? "@" : Quoted(name, std::strlen(name));
  char number[16];
  if (type == REG_SZ) return line + "=" + Quoted(reinterpret_cast<const char*>(data), size);
  if (type == REG_DWORD && size == 4) {
    DWORD value;
    std::memcpy(&value, data, 4);
    std::snprintf(number, sizeof number, "%08lx", static_cast<unsigned long>(value));
    return line + "=dword:" + number;
  }
  std::snprintf(number, sizeof number, "%lx", static_cast<unsigned long>(type));
  line += std::string("=hex(") + number + "):";
  for (DWORD i = 0; i < size; ++i) {
    std::snprintf(number, sizeof number, i > 0 ? ",%02x" : "%02x", data[i]);
    line += number;
  }
  return line;
}

// "key NAME" and "value NAME|LINE" for a key and everything below it.
void ListKey(HKEY parent, const std::string& subkey, const std::string& shown, REGSAM view,
             std::set<std::string>* lines) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(parent, subkey.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) return;
  lines->insert("key " + shown);
  char name[16384];
  static BYTE data[65536];
  for (DWORD index = 0;; ++index) {
    DWORD nameLength = sizeof name;
    DWORD size = sizeof data;
    DWORD type = 0;
    if (RegEnumValueA(key, index, name, &nameLength, nullptr, &type, data, &size) != ERROR_SUCCESS)
      break;
    lines->insert("value " + shown + "|" + ValueLine(name, type, data, size));
  }
  std::vector<std::string> children;
  for (DWORD index = 0;; ++index) {
    DWORD nameLength = sizeof name;
    if (RegEnumKeyExA(key, index, name, &nameLength, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS)
      break;
    children.push_back(name);
  }
  RegCloseKey(key);
  for (const std::string& child : children)
    ListKey(parent, subkey + "\\" + child, shown + "\\" + child, view, lines);
}

}  // namespace

void PrintEndState(const ScenarioDescription& scenario) {
  std::set<std::string> lines;
  for (const MachineItem& item : scenario.items)
    if (item.kind == "file" || item.kind == "dir") ListTree(scenario, item.path, &lines);
  ListTree(scenario, scenario.run.exe, &lines);
  for (const auto& link : scenario.links) ListTree(scenario, link.first, &lines);
  KeyPlace place;
  const std::string uninstall = std::string("HKLM\\") + kUninstall;
  PlaceOfKey(uninstall, scenario.bits, &place);
  ListKey(place.root, place.subkey, "Uninstall", place.view, &lines);
  // Keys elsewhere, by their full names as the description spells them.
  for (const MachineItem& item : scenario.items) {
    const bool below = item.path.size() > uninstall.size() && item.path[uninstall.size()] == '\\' &&
                       _strnicmp(item.path.c_str(), uninstall.c_str(), uninstall.size()) == 0;
    if (item.kind != "key" || below || SamePath(item.path, uninstall) ||
        !PlaceOfKey(item.path, scenario.bits, &place))
      continue;
    const std::string root =
        place.root == HKEY_LOCAL_MACHINE ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
    ListKey(place.root, place.subkey, root + item.path.substr(4), place.view, &lines);
  }
  for (const std::string& line : lines) std::printf("# state %s\n", line.c_str());
  std::fflush(stdout);
}

bool IsWow64() {
  using IsWow64ProcessCall = BOOL(WINAPI*)(HANDLE, PBOOL);
  const auto isWow64Process = reinterpret_cast<IsWow64ProcessCall>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "IsWow64Process")));
  BOOL wow64 = FALSE;
  return isWow64Process != nullptr && isWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

bool ReadStringValue(const std::string& key, const std::string& name, int bits, std::string* data) {
  KeyPlace place;
  HKEY opened = nullptr;
  if (!PlaceOfKey(key, bits, &place) ||
      RegOpenKeyExA(place.root, place.subkey.c_str(), 0, KEY_READ | place.view, &opened) !=
          ERROR_SUCCESS)
    return false;
  char text[2048];
  DWORD type = 0;
  DWORD size = sizeof text - 1;
  const LONG status =
      RegQueryValueExA(opened, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(opened);
  if (status != ERROR_SUCCESS || type != REG_SZ) return false;
  text[size] = '\0';
  *data = text;
  return true;
}

bool PathExists(const std::string& path) { return AttributesOf(path) != INVALID_FILE_ATTRIBUTES; }

std::string ReasonToRefuseMachine() {
  const REGSAM views[] = {KEY_WOW64_32KEY, KEY_WOW64_64KEY};
  for (REGSAM view : views) {
    if (!IsWow64() && view == KEY_WOW64_64KEY) continue;
    const REGSAM flag = IsWow64() ? view : 0;
    if (KeyExists({HKEY_LOCAL_MACHINE, std::string(kUninstall) + "\\marlith", flag}))
      return std::string("a marlith Uninstall key that this program did not make exists (HKLM\\") +
             kUninstall + "\\marlith" + (view == KEY_WOW64_64KEY ? ", 64-bit view" : "") +
             "); nothing was changed";
  }
  const char* const places[] = {"USERPROFILE", "PUBLIC", "ALLUSERSPROFILE", "windir"};
  for (const char* place : places) {
    char folder[MAX_PATH] = "";
    const DWORD length = GetEnvironmentVariableA(place, folder, sizeof folder);
    if (length == 0 || length >= sizeof folder) continue;
    const std::string shortcut = std::string(folder) + "\\Desktop\\marlith.lnk";
    if (PathExists(shortcut))
      return "a marlith.lnk that this program did not make exists (" + shortcut +
             "); nothing was changed";
  }
  HKEY key = nullptr;
  // Where the Uninstall key is made (a machine may have none): only an
  // administrator may make keys there.
  const LONG opened = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallParent, 0,
                                    KEY_CREATE_SUB_KEY | KEY_QUERY_VALUE, &key);
  if (opened != ERROR_SUCCESS)
    return "run it from an elevated prompt (Run as administrator): it writes the Uninstall key "
           "under HKLM and starts marlun.exe, which asks for elevation (error " +
           std::to_string(opened) + ")";
  RegCloseKey(key);
  return "";
}

bool PrepareMachine(const ScenarioDescription& scenario, const char* exeSource,
                    const char* plantedSource, MadeMachine* machine, std::string* problem,
                    bool* unsupported) {
  *unsupported = false;
  const std::string foreign = ForeignItem(scenario);
  if (!foreign.empty()) {
    *problem = foreign + " is already there and not this program's; scenario not run";
    return false;
  }
  for (const MachineItem& item : scenario.items) {
    if (item.kind == "dir" && !MakeDirectories(item.path, machine)) {
      *problem = "can't make " + item.Label() + " (error " + std::to_string(GetLastError()) + ")";
      return false;
    }
  }
  for (const MachineItem& item : scenario.items) {
    // The program's copy and the planted DLL stand for the items of their names.
    if (item.kind == "file" && (SamePath(item.path, scenario.run.exe) ||
                                (!scenario.plant.empty() && SamePath(item.path, scenario.plant))))
      continue;
    const bool made = item.kind == "file"  ? MakeFile(item.path, nullptr, machine)
                      : item.kind == "dir" ? true
                                           : MakeRegistryItem(item, scenario.bits, machine);
    if (!made) {
      *problem = "can't make " + item.Label() + " (error " + std::to_string(GetLastError()) + ")";
      return false;
    }
  }
  if (!MakeFile(scenario.run.exe, exeSource, machine) ||
      (scenario.run.mode == "no-dialog" && !BreakBarClass(scenario.run.exe)) ||
      (!scenario.plant.empty() && !MakeFile(scenario.plant, plantedSource, machine))) {
    *problem = "can't place the program's copy " + scenario.run.exe +
               " or the planted DLL (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  for (const auto& link : scenario.links) {
    if (!MakeLink(link.first, link.second, machine)) {
      const DWORD error = GetLastError();
      *problem = "can't make the link " + link.first + " (error " + std::to_string(error) + ")";
      // A file system (or Wine) that makes no junctions: the scenario can't be had here.
      *unsupported = error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION;
      return false;
    }
  }
  // Deepest first, so that a read-only directory is still written into.
  for (size_t i = scenario.items.size(); i-- > 0;) {
    const MachineItem& item = scenario.items[i];
    if (!item.readOnly) continue;
    const std::wstring literal = Literal(item.path);
    SetFileAttributesW(literal.c_str(),
                       GetFileAttributesW(literal.c_str()) | FILE_ATTRIBUTE_READONLY);
  }
  // The marker is not made, but if the planted DLL leaves it, it goes too.
  if (!scenario.marker.empty())
    machine->made.push_back({MadeThing::kFile, Literal(scenario.marker), nullptr, "", 0, ""});
  return true;
}

void CheckEndState(const ScenarioDescription& scenario) {
  std::vector<std::string> wrong;
  std::vector<std::string> present;
  for (const std::string& label : scenario.kept) {
    bool known = false;
    for (const MachineItem& item : scenario.items) known = known || item.Label() == label;
    if (!known) wrong.push_back("expected item never prepared: " + label);
  }
  for (const MachineItem& item : scenario.items) {
    const bool kept = Listed(scenario.kept, item.Label());
    if (ItemPresent(item, scenario.bits)) {
      present.push_back(item.Label());
      if (!kept) wrong.push_back("still there: " + item.Label());
    } else if (kept) {
      wrong.push_back("removed: " + item.Label());
    }
  }
  std::string listed;
  const std::vector<std::string>& shown = wrong.empty() ? present : wrong;
  const size_t limit = wrong.empty() ? 6 : 12;
  for (size_t i = 0; i < shown.size() && i < limit; ++i) listed += (i > 0 ? "; " : "") + shown[i];
  if (shown.size() > limit) listed += "; and " + std::to_string(shown.size() - limit) + " more";
  if (wrong.empty()) {
    const std::string what =
        "end state: " + std::to_string(scenario.items.size() - present.size()) + " of " +
        std::to_string(scenario.items.size()) + " items removed, kept: [" + listed + "]";
    Check(true, what.c_str(), "%s", "");
  } else {
    Check(false, "end state", "%s", listed.c_str());
  }
}

std::string RemoveMadeMachine(MadeMachine* machine) {
  std::string stayed;
  for (size_t i = machine->made.size(); i-- > 0;) {
    const MadeThing& thing = machine->made[i];
    if (thing.kind == MadeThing::kKey) {
      DeleteKeyTree(thing.root, thing.subkey, thing.view);
      if (KeyExists({thing.root, thing.subkey, thing.view})) stayed += " key " + thing.subkey;
    } else if (thing.kind == MadeThing::kValue) {
      HKEY key = nullptr;
      if (RegOpenKeyExA(thing.root, thing.subkey.c_str(), 0, KEY_SET_VALUE | thing.view, &key) ==
          ERROR_SUCCESS) {
        RegDeleteValueA(key, thing.name.c_str());
        RegCloseKey(key);
      }
    } else if (thing.kind == MadeThing::kRunnersLink) {
      const std::string path = Narrow(thing.path);
      if (!AskRunner("unlink %s", path.c_str())) stayed += " " + path;
    } else if (thing.kind == MadeThing::kLink) {
      RemoveDirectoryW(thing.path.c_str());  // the junction itself, never what it leads to
      if (GetFileAttributesW(thing.path.c_str()) != INVALID_FILE_ATTRIBUTES)
        stayed += " " + Narrow(thing.path);
    } else {
      // The program's image may be held a moment after its process ended.
      for (int tries = 0; tries < 20; ++tries, Sleep(50)) {
        RemoveTree(thing.path);
        if (GetFileAttributesW(thing.path.c_str()) == INVALID_FILE_ATTRIBUTES) break;
      }
      if (GetFileAttributesW(thing.path.c_str()) != INVALID_FILE_ATTRIBUTES)
        stayed += " " + Narrow(thing.path);
    }
  }
  machine->made.clear();
  return stayed;
}
