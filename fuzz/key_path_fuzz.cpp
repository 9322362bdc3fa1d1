// Fuzzes OpenKeyPath over a hosted registry: none for a bad root, the same
// answer as a walk of the known keys, and no handle left open afterwards.
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "ascii_case.h"
#include "fuzz_machine.h"
#include "key_path.h"
#include "registry/registry_handles.h"

namespace {

// The keys of the registry below, lower-cased, under the short root names.
const char* const kKeys[] = {
    "HKLM\\software",
    "HKLM\\software\\microsoft",
    "HKLM\\software\\microsoft\\windows",
    "HKLM\\software\\microsoft\\windows\\currentversion",
    "HKLM\\software\\microsoft\\windows\\currentversion\\uninstall",
    "HKLM\\software\\microsoft\\windows\\currentversion\\uninstall\\marlith",
    "HKLM\\software\\microsoft\\windows\\currentversion\\uninstall\\other",
    "HKLM\\software\\with space",
    "HKLM\\software\\dots.in.name",
    "HKCU\\software",
    "HKCU\\software\\marlith",
    "HKCR\\.txt",
    "HKUS\\.default",
    "HKUS\\.default\\software",
};

const char kRegistry[] =
    "Windows Registry Editor Version 5.00\r\n\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\marlith]\r\n"
    "\"UninstallString\"=\"C:\\\\Apps\\\\Marlith\\\\marlun.exe\"\r\n"
    "\"DisplayName\"=\"MARLITH\"\r\n\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Other]\r\n\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\With Space]\r\n\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Dots.In.Name]\r\n\r\n"
    "[HKEY_CURRENT_USER\\Software\\Marlith]\r\n\r\n"
    "[HKEY_CLASSES_ROOT\\.txt]\r\n\r\n"
    "[HKEY_USERS\\.DEFAULT\\Software]\r\n\r\n";

// Whether a key path opens, walked over kKeys: an empty name stays at the
// current key, a trailing backslash is ignored, a name of 1024 bytes is refused.
bool ReferenceOpens(const std::string& path) {
  static const std::set<std::string> keys(std::begin(kKeys), std::end(kKeys));
  const size_t rootEnd = path.find('\\');
  std::string current = path.substr(0, rootEnd);
  if (current != "HKCR" && current != "HKCU" && current != "HKLM" && current != "HKUS") {
    return false;
  }
  size_t at = rootEnd;
  while (at != std::string::npos && at + 1 < path.size()) {
    const size_t end = path.find('\\', at + 1);
    const std::string name = path.substr(at + 1, end == std::string::npos ? end : end - at - 1);
    if (name.size() > 1023) return false;
    if (!name.empty()) {
      current += "\\" + AsciiLower(name);
      if (keys.count(current) == 0) return false;
    }
    at = end;
  }
  return true;
}

bool IsAscii(const std::string& text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

bool IsPredefinedRoot(HKEY key) {
  return key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE ||
         key == HKEY_USERS;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  WriteMachineFile("registry.reg", kRegistry);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path(reinterpret_cast<const char*>(data),
                         strnlen(reinterpret_cast<const char*>(data), size));
  HKEY key = OpenKeyPath(path.c_str());
  const size_t rootEnd = path.find('\\');
  const std::string root = path.substr(0, rootEnd);
  const bool goodRoot = root == "HKCR" || root == "HKCU" || root == "HKLM" || root == "HKUS";
  if (!goodRoot && key != nullptr) std::abort();
  // Beyond ASCII the registry's own case rule decides; the walk does not model it.
  if (IsAscii(path) && (key != nullptr) != ReferenceOpens(path)) std::abort();
  if (HostedOpenKeyCount() != (key == nullptr || IsPredefinedRoot(key) ? 0u : 1u)) std::abort();
  if (key != nullptr) RegCloseKey(key);
  if (HostedOpenKeyCount() != 0) std::abort();
  return 0;
}
