// Stands for the process's window station: the interactive one, in session 1,
// whose windows a user sees, so the hosted program always waits for OK; and
// for the version of Windows, 10. Tests may make the station one that no one
// sees or take it away, put the process in session 0, or name another version.
#include "windowing/window_station.h"

#include <string.h>

#include "win32.h"

struct HWINSTA__ {};

namespace {

HWINSTA__ g_station;                               // the one station; its address is the handle
TestStation g_testStation = TestStation::Visible;  // what it is, for tests
TestSession g_testSession = TestSession::User;

// GetVersion's layout: major version in the low byte, minor in the next, build above.
constexpr DWORD VersionValue(BYTE major, BYTE minor, WORD build) {
  return major | static_cast<DWORD>(minor) << 8 | static_cast<DWORD>(build) << 16;
}
constexpr DWORD kWindows10 = VersionValue(10, 0, 19045);
DWORD g_version = kWindows10;

// The process id the hosted program has on Windows' side; any value but 0 would do.
constexpr DWORD kProcessId = 4100;

}  // namespace

void SetTestStation(TestStation station) { g_testStation = station; }

void SetTestSession(TestSession session) { g_testSession = session; }

void SetTestWindowsVersion(BYTE major, BYTE minor, WORD build) {
  g_version = VersionValue(major, minor, build);
}

void ResetTestStation() {
  g_testStation = TestStation::Visible;
  g_testSession = TestSession::User;
  g_version = kWindows10;
}

DWORD WINAPI GetVersion(void) { return g_version; }

DWORD WINAPI GetCurrentProcessId(void) { return kProcessId; }

// Answers for the process itself; any other id names no process here.
BOOL WINAPI ProcessIdToSessionId(DWORD processId, DWORD* sessionId) {
  if (processId != kProcessId || sessionId == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (g_testSession == TestSession::Unanswered) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  *sessionId = g_testSession == TestSession::Zero ? 0 : 1;
  return TRUE;
}

HWINSTA WINAPI GetProcessWindowStation(void) {
  if (g_testStation == TestStation::Unanswered) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return &g_station;
}

// Answers only the flags, the one query the program makes; errors as Wine
// reports them (a short buffer: ERROR_BUFFER_OVERFLOW, with the length needed).
BOOL WINAPI GetUserObjectInformationA(HANDLE object, int index, LPVOID info, DWORD length,
                                      LPDWORD lengthNeeded) {
  if (object != &g_station) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (index != UOI_FLAGS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  USEROBJECTFLAGS flags = {FALSE, FALSE, WSF_VISIBLE};
  if (g_testStation == TestStation::Unseen) flags.dwFlags = 0;
  if (lengthNeeded != nullptr) *lengthNeeded = sizeof flags;
  if (info == nullptr || length < sizeof flags) {
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return FALSE;
  }
  memcpy(info, &flags, sizeof flags);
  return TRUE;
}
