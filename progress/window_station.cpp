// Two questions about where the process runs: its window station's flags,
// and its session on the Windows versions whose session 0 no user sees.
#include "window_station.h"

#include "system_function.h"
#include "win32.h"

namespace {

// The first version whose session 0 holds services only, not the console's user.
constexpr BYTE kFirstIsolatedMajorVersion = 6;

bool StationVisible() {
  USEROBJECTFLAGS flags;
  return !GetUserObjectInformationA(GetProcessWindowStation(), UOI_FLAGS, &flags, sizeof flags,
                                    nullptr) ||
         (flags.dwFlags & WSF_VISIBLE) != 0;
}

bool InServicesSession() {
  if (LOBYTE(GetVersion()) < kFirstIsolatedMajorVersion) return false;
  // Found at run time: kernel32 of Windows NT 4.0 has no sessions.
  const auto sessionOf = KernelFunction<decltype(&ProcessIdToSessionId)>("ProcessIdToSessionId");
  DWORD session;
  return sessionOf != nullptr && sessionOf(GetCurrentProcessId(), &session) && session == 0;
}

}  // namespace

bool WindowStationSeen() { return StationVisible() && !InServicesSession(); }
