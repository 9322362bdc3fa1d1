// The hosted window station's answers: its flags (visible unless a test says
// otherwise), and the Windows errors for the queries it does not answer.
#include <gtest/gtest.h>

#include <cstring>

#include "win32.h"
#include "windowing_testing.h"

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

}  // namespace
