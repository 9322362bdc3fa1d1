// The process's window station, its session and the Windows version, as
// tests may set them; the calls that answer for them are
// GetProcessWindowStation, GetUserObjectInformationA, ProcessIdToSessionId
// and GetVersion.
#ifndef MARLUN_HOSTED_WINDOWING_WINDOW_STATION_H
#define MARLUN_HOSTED_WINDOWING_WINDOW_STATION_H

#include "win32.h"

// Visible, as the hosted program's always is, or for tests one that no one
// sees, or none at all (its flags can't be had).
enum class TestStation { Visible, Unseen, Unanswered };
void SetTestStation(TestStation station);

// Session 1, a user's, or for tests session 0 or a session that can't be asked for.
enum class TestSession { User, Zero, Unanswered };
void SetTestSession(TestSession session);

// What GetVersion reports: Windows 10 (10.0, build 19045) unless a test sets another.
void SetTestWindowsVersion(BYTE major, BYTE minor, WORD build);

// Back to the visible station in session 1 of Windows 10.
void ResetTestStation();

#endif
