// The hosted window station's answers: its flags (visible unless a test says
// otherwise), and the Windows errors for the queries it does not answer; the
// process's session (1 unless a test says otherwise) and the version.
#include <gtest/gtest.h>

#include <cstring>

#include "testing/windowing_testing.h"
#include "win32.h"

namespace {

TEST(HostedWindowStation, AnswersItsFlagsAndRefusesOtherQueries) {
  const HWINSTA station = GetProcessWindowStation();
  ASSERT_NE(station, nullptr);
  const struct {
    const char* name;
    TestStation kind;
    HANDLE object;
    int index;
    DWORD length;
    DWORD error;  // ERROR_SUCCESS: the flags come back
    DWORD needed;
    DWORD flags;
  } cases[] = {
      {"visible", TestStation::Visible, station, UOI_FLAGS, sizeof(USEROBJECTFLAGS), ERROR_SUCCESS,
       12, WSF_VISIBLE},
      {"no one sees it", TestStation::Unseen, station, UOI_FLAGS, sizeof(USEROBJECTFLAGS),
       ERROR_SUCCESS, 12, 0},
      {"a null handle", TestStation::Visible, nullptr, UOI_FLAGS, sizeof(USEROBJECTFLAGS),
       ERROR_INVALID_HANDLE, 0, 0},
      {"another handle", TestStation::Visible, reinterpret_cast<HANDLE>(0x44), UOI_FLAGS,
       sizeof(USEROBJECTFLAGS), ERROR_INVALID_HANDLE, 0, 0},
      {"another query", TestStation::Visible, station, 2, 64, ERROR_INVALID_PARAMETER, 0, 0},
      {"one byte short", TestStation::Visible, station, UOI_FLAGS, sizeof(USEROBJECTFLAGS) - 1,
       ERROR_BUFFER_OVERFLOW, 12, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetTestStation(c.kind);
    unsigned char buffer[64];
    std::memset(buffer, 0xAB, sizeof buffer);
    DWORD needed = 0;
    SetLastError(ERROR_SUCCESS);
    const BOOL answered = GetUserObjectInformationA(c.object, c.index, buffer, c.length, &needed);
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(needed, c.needed);
    if (c.error != ERROR_SUCCESS) {
      EXPECT_FALSE(answered);
      EXPECT_EQ(buffer[0], 0xAB);
      continue;
    }
    ASSERT_TRUE(answered);
    USEROBJECTFLAGS flags;
    std::memcpy(&flags, buffer, sizeof flags);
    EXPECT_EQ(flags.dwFlags, c.flags);
    EXPECT_EQ(buffer[sizeof flags], 0xAB);
  }
  SetTestStation(TestStation::Unanswered);
  EXPECT_EQ(GetProcessWindowStation(), nullptr);
  SetTestStation(TestStation::Visible);
}

TEST(HostedWindowStation, AnswersTheProcesssSessionAndTheVersion) {
  const DWORD self = GetCurrentProcessId();
  const struct {
    const char* name;
    TestSession kind;
    DWORD processId;
    DWORD error;  // ERROR_SUCCESS: the session comes back
    DWORD session;
  } cases[] = {
      {"a user's", TestSession::User, self, ERROR_SUCCESS, 1},
      {"session 0", TestSession::Zero, self, ERROR_SUCCESS, 0},
      {"can't be asked", TestSession::Unanswered, self, ERROR_ACCESS_DENIED, 0},
      {"another process", TestSession::User, self + 1, ERROR_INVALID_PARAMETER, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetTestSession(c.kind);
    DWORD session = 0xABAB;
    SetLastError(ERROR_SUCCESS);
    const BOOL answered = ProcessIdToSessionId(c.processId, &session);
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(answered != FALSE, c.error == ERROR_SUCCESS);
    EXPECT_EQ(session, c.error == ERROR_SUCCESS ? c.session : 0xABABu);
  }
  SetTestSession(TestSession::User);

  EXPECT_EQ(GetVersion(), 10u | 0u << 8 | 19045u << 16);
  SetTestWindowsVersion(5, 1, 2600);
  EXPECT_EQ(GetVersion(), 5u | 1u << 8 | 2600u << 16);
  ResetTestStation();
  EXPECT_EQ(LOBYTE(GetVersion()), 10);
}

}  // namespace
