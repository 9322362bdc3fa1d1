// Kernel services: the system and Windows directories, environment, files,
// the one library the program loads, the version and the process's session.
#ifndef MARLUN_HOSTED_WIN32_SYSTEM_H
#define MARLUN_HOSTED_WIN32_SYSTEM_H

#include "win32_base.h"

#ifndef RC_INVOKED

extern "C" {
UINT WINAPI GetSystemDirectoryA(LPSTR buffer, UINT size);
UINT WINAPI GetWindowsDirectoryA(LPSTR buffer, UINT size);
DWORD WINAPI GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size);
BOOL WINAPI DeleteFileA(LPCSTR fileName);
BOOL WINAPI RemoveDirectoryA(LPCSTR pathName);
HMODULE WINAPI LoadLibraryA(LPCSTR fileName);
FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName);
DWORD WINAPI GetVersion(void);
DWORD WINAPI GetCurrentProcessId(void);
BOOL WINAPI ProcessIdToSessionId(DWORD processId, DWORD* sessionId);
}

#endif  // RC_INVOKED
#endif
