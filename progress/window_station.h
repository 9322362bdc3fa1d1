// Whether anyone can see the program's windows.
#ifndef MARLUN_PROGRESS_WINDOW_STATION_H
#define MARLUN_PROGRESS_WINDOW_STATION_H

// False when the process's window station is not visible (a service's
// session, where no one can press OK); true when it is, or can't be told.
bool WindowStationVisible();

#endif
