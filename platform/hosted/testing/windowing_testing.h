// For tests of the hosted windowing: back to the state of a fresh process.
#ifndef MARLUN_HOSTED_WINDOWING_TESTING_H
#define MARLUN_HOSTED_WINDOWING_TESTING_H

// Forgets every window, queued message, the quit flag, the key state, the
// host, the registered common controls and the resource modules.
void ResetHostedWindowing();

#endif
