// Kernel services: the system and Windows directories, environment, files by
// path, modules, the version, the process's session and its mitigation policies.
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
HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName);
FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName);
DWORD WINAPI GetVersion(void);
DWORD WINAPI GetCurrentProcessId(void);
BOOL WINAPI ProcessIdToSessionId(DWORD processId, DWORD* sessionId);
}

typedef enum _PROCESS_MITIGATION_POLICY {
  ProcessRedirectionTrustPolicy = 16,
} PROCESS_MITIGATION_POLICY;

// The policy's flags word, by its bits (Windows also names the whole word Flags).
typedef struct _PROCESS_MITIGATION_REDIRECTION_TRUST_POLICY {
  DWORD EnforceRedirectionTrust : 1;
  DWORD AuditRedirectionTrust : 1;
  DWORD ReservedFlags : 30;
} PROCESS_MITIGATION_REDIRECTION_TRUST_POLICY;

// Found through GetProcAddress, as Windows before 10 22H2 lacks it.
extern "C" BOOL WINAPI SetProcessMitigationPolicy(PROCESS_MITIGATION_POLICY policy, LPVOID buffer,
                                                  SIZE_T length);

#endif  // RC_INVOKED
#endif
