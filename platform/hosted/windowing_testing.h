// For tests of the hosted windowing: back to the state of a fresh process.
#ifndef MARLUN_HOSTED_WINDOWING_TESTING_H
#define MARLUN_HOSTED_WINDOWING_TESTING_H

// Forgets every window, queued message, the quit flag, the key state, the
// host, the registered common controls and the resource modules; the window
// station is visible again.
void ResetHostedWindowing();

// The process's window station: visible, as the hosted program's always is,
// or for tests one that no one sees, or none at all (its flags can't be had).
enum class TestStation { Visible, Unseen, Unanswered };
void SetTestStation(TestStation station);

#endif
