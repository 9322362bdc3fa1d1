// For tests of the hosted windowing: back to the state of a fresh process.
#ifndef MARLUN_HOSTED_WINDOWING_TESTING_H
#define MARLUN_HOSTED_WINDOWING_TESTING_H

#include "windowing/window_station.h"

// Forgets every window, queued message, the quit flag, the key state, the
// host, the registered common controls and the resource modules; the window
// station is visible again, in session 1 of Windows 10.
void ResetHostedWindowing();

#endif
