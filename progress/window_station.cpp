// One question to the process's window station: its flags.
#include "window_station.h"

#include "win32.h"

bool WindowStationVisible() {
  USEROBJECTFLAGS flags;
  return !GetUserObjectInformationA(GetProcessWindowStation(), UOI_FLAGS, &flags, sizeof flags,
                                    nullptr) ||
         (flags.dwFlags & WSF_VISIBLE) != 0;
}
