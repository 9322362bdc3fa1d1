// The process's window station as tests may set it; the calls that answer
// for it are GetProcessWindowStation and GetUserObjectInformationA.
#ifndef MARLUN_HOSTED_WINDOWING_WINDOW_STATION_H
#define MARLUN_HOSTED_WINDOWING_WINDOW_STATION_H

// Visible, as the hosted program's always is, or for tests one that no one
// sees, or none at all (its flags can't be had).
enum class TestStation { Visible, Unseen, Unanswered };
void SetTestStation(TestStation station);

#endif
