// The child's environment block.
#include "probe_options.h"

#include <windows.h>

#include <cstring>

namespace {

// True when an environment entry "NAME=value" has the given name, in any case.
bool EntryNamed(const char* entry, const char* name) {
  const size_t length = std::strlen(name);
  return _strnicmp(entry, name, length) == 0 && entry[length] == '=';
}

}  // namespace

std::string ChildEnvironment(const ProbeOptions& options) {
  std::string block;
  char* strings = GetEnvironmentStringsA();
  for (const char* entry = strings; *entry != '\0'; entry += std::strlen(entry) + 1) {
    if (EntryNamed(entry, "USERPROFILE") && (options.setUserProfile || options.unsetUserProfile))
      continue;
    block.append(entry).push_back('\0');
  }
  FreeEnvironmentStringsA(strings);
  if (options.setUserProfile) block.append("USERPROFILE=" + options.userProfile).push_back('\0');
  block.push_back('\0');
  return block;
}
