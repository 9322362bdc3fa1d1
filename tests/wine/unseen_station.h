// A window station and desktop of the probe's own making, as a service's
// session has them: no user sees them, so no one could press OK there.
#ifndef MARLUN_TESTS_WINE_UNSEEN_STATION_H
#define MARLUN_TESTS_WINE_UNSEEN_STATION_H

#include <windows.h>

struct UnseenDesktop {
  HWINSTA station;
  HDESK desktop;
  char name[64];  // "station\desktop", for STARTUPINFO.lpDesktop
};

// Makes the station and a desktop on it, and checks that the new station is
// not visible while the probe's own is. False when either can't be made.
bool MakeUnseenDesktop(UnseenDesktop* unseen);

void CloseUnseenDesktop(const UnseenDesktop& unseen);

#endif
