// Stands for LoadLibraryA and GetProcAddress. The only library there is the
// common controls, and only by its full path in the system directory: a bare
// name or any other folder finds nothing, as a planted copy must not be found.
#include <string.h>

#include <string>

#include "core/ascii.h"
#include "win32.h"

namespace {

// The common controls' module handle; no image lies behind it.
const HMODULE kCommonControls = reinterpret_cast<HMODULE>(0xC0C0000);

std::string CommonControlsPath() {
  char system[MAX_PATH];
  const UINT length = GetSystemDirectoryA(system, sizeof system);
  if (length == 0 || length >= sizeof system) return std::string();
  return std::string(system) + "\\comctl32.dll";
}

}  // namespace

HMODULE WINAPI LoadLibraryA(LPCSTR fileName) {
  const std::string path = CommonControlsPath();
  if (fileName != nullptr && !path.empty() && EqualIgnoringAsciiCase(fileName, path))
    return kCommonControls;
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName) {
  if (module != kCommonControls) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (strcmp(procName, "InitCommonControls") != 0) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(&InitCommonControls);
}
