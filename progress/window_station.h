// Whether anyone can see the program's windows.
#ifndef MARLUN_PROGRESS_WINDOW_STATION_H
#define MARLUN_PROGRESS_WINDOW_STATION_H

// False when no user sees the process's window station: one that is not
// visible (a service's session), or any in session 0 on Windows Vista and
// later, which holds services only. True when a user may see it, or when that
// can't be told.
bool WindowStationSeen();

#endif
