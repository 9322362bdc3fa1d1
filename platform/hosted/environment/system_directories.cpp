// Stands for GetWindowsDirectoryA and GetSystemDirectoryA: C:\WINDOWS unless
// the environment's windir names another Windows directory.
#include <string>

#include "environment/environment_lookup.h"
#include "win32.h"

namespace {

std::string WindowsDirectory() {
  const char* windir = FindEnvironmentValue("windir");
  return windir != nullptr && windir[0] != '\0' ? windir : "C:\\WINDOWS";
}

}  // namespace

UINT WINAPI GetWindowsDirectoryA(LPSTR buffer, UINT size) {
  return AnswerText(WindowsDirectory().c_str(), buffer, size);
}

UINT WINAPI GetSystemDirectoryA(LPSTR buffer, UINT size) {
  std::string system = WindowsDirectory();
  if (system.back() != '\\') system += '\\';
  system += "SYSTEM32";
  return AnswerText(system.c_str(), buffer, size);
}
