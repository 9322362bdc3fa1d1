// Gathers the run's directory strings; every buffer is bounded and always terminated.
#include "run_context.h"

#include "text.h"
#include "win32.h"

namespace {

// A directory query that fails or does not fit leaves an empty string.
void KeepDirectoryOrEmpty(char* buffer, UINT reported) {
  if (reported == 0 || reported >= kDirBufferSize) buffer[0] = '\0';
}

void CopyInstallDir(char* installDir, const char* tail) {
  unsigned i = 0;
  for (; i < kMaxInstallDirChars && tail[i] != '\0'; ++i) installDir[i] = tail[i];
  installDir[i] = '\0';
}

// The profile, or the Windows directory when USERPROFILE is unset; false when
// neither gives a usable directory.
bool FindDesktopBase(char* base, const char* windowsDir) {
  SetLastError(ERROR_SUCCESS);
  const DWORD length = GetEnvironmentVariableA("USERPROFILE", base, kDirBufferSize);
  if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
    const char* const parts[] = {windowsDir};
    return windowsDir[0] != '\0' && JoinText(base, kDirBufferSize, parts, 1);
  }
  if (length >= kDirBufferSize) return false;
  if (length == 0) base[0] = '\0';
  return true;
}

void BuildDesktopDir(char* desktopDir, const char* windowsDir) {
  char base[kDirBufferSize];
  desktopDir[0] = '\0';
  if (!FindDesktopBase(base, windowsDir)) return;
  const char* const parts[] = {base, "\\Desktop\\"};
  JoinText(desktopDir, kDirBufferSize, parts, 2);
}

}  // namespace

RunContext BuildRunContext(const char* commandLineTail) {
  RunContext context;
  KeepDirectoryOrEmpty(context.systemDir, GetSystemDirectoryA(context.systemDir, kDirBufferSize));
  KeepDirectoryOrEmpty(context.windowsDir,
                       GetWindowsDirectoryA(context.windowsDir, kDirBufferSize));
  CopyInstallDir(context.installDir, commandLineTail);
  BuildDesktopDir(context.desktopDir, context.windowsDir);
  return context;
}
