// Reads the options and builds the child's environment block.
#include "probe_options.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

bool ReadVariable(const char* name, std::string* value) {
  char buffer[4096];
  SetLastError(ERROR_SUCCESS);
  const DWORD length = GetEnvironmentVariableA(name, buffer, sizeof buffer);
  if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return false;
  if (length >= sizeof buffer) return false;
  value->assign(buffer, length);
  return true;
}

std::string Variable(const char* name, const char* fallback) {
  std::string value;
  return ReadVariable(name, &value) ? value : std::string(fallback);
}

// True when an environment entry "NAME=value" has the given name, in any case.
bool EntryNamed(const char* entry, const char* name) {
  const size_t length = std::strlen(name);
  return _strnicmp(entry, name, length) == 0 && entry[length] == '=';
}

}  // namespace

ProbeOptions ReadProbeOptions() {
  ProbeOptions options;
  options.mode = Variable("MARLUN_PROBE_MODE", "run");
  options.scenario = Variable("MARLUN_PROBE_SCENARIO", "probe");
  options.exe = Variable("MARLUN_PROBE_EXE", "C:\\Apps\\Marlith\\marlun.exe");
  const std::string tail = Variable("MARLUN_PROBE_TAIL", "");
  options.commandLine = "\"" + options.exe + "\"" + (tail.empty() ? "" : " " + tail);
  ReadVariable("MARLUN_PROBE_COMMAND_LINE", &options.commandLine);
  options.directory = Variable("MARLUN_PROBE_CWD", "C:\\");
  options.setUserProfile = ReadVariable("MARLUN_PROBE_USERPROFILE", &options.userProfile);
  options.unsetUserProfile = Variable("MARLUN_PROBE_USERPROFILE_UNSET", "") == "1";
  options.end = Variable("MARLUN_PROBE_END", "click");
  options.full = Variable("MARLUN_PROBE_FULL", "") == "1";
  options.hold = Variable("MARLUN_PROBE_HOLD", "");
  const std::string show = Variable("MARLUN_PROBE_SHOW", "");
  options.showState = show.empty() ? -1 : std::atoi(show.c_str());
  options.baseSize = Variable("MARLUN_PROBE_BASE_SIZE", "");
  options.unseen = Variable("MARLUN_PROBE_STATION", "") == "unseen";
  options.flood = Variable("MARLUN_PROBE_FLOOD", "") == "1";
  return options;
}

std::string ChildEnvironment(const ProbeOptions& options) {
  std::string block;
  char* strings = GetEnvironmentStringsA();
  for (const char* entry = strings; *entry != '\0'; entry += std::strlen(entry) + 1) {
    if (_strnicmp(entry, "MARLUN_PROBE_", 13) == 0) continue;
    if (EntryNamed(entry, "USERPROFILE") && (options.setUserProfile || options.unsetUserProfile))
      continue;
    block.append(entry).push_back('\0');
  }
  FreeEnvironmentStringsA(strings);
  if (options.setUserProfile) block.append("USERPROFILE=" + options.userProfile).push_back('\0');
  block.push_back('\0');
  return block;
}
