// Stands for the thread's last-error value; holds Windows error codes only.
#include "win32.h"

namespace {
thread_local DWORD g_lastError = ERROR_SUCCESS;  // per thread, as on Windows
}

DWORD WINAPI GetLastError(void) { return g_lastError; }
void WINAPI SetLastError(DWORD errorCode) { g_lastError = errorCode; }
