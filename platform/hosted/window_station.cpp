// Stands for the process's window station: the interactive one, whose
// windows a user sees, so the hosted program always waits for OK. Tests may
// make it one that no one sees, or take it away.
#include <string.h>

#include "win32.h"
#include "windowing_testing.h"

struct HWINSTA__ {};

namespace {

HWINSTA__ g_station;                               // the one station; its address is the handle
TestStation g_testStation = TestStation::Visible;  // what it is, for tests

}  // namespace

void SetTestStation(TestStation station) { g_testStation = station; }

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
