// The hosted window station: always visible, so the program waits for OK;
// queries it does not answer fail with the Windows error and write nothing.
#include "window_station.h"

#include <gtest/gtest.h>

#include <cstring>

#include "win32.h"

namespace {

TEST(HostedWindowStation, IsVisible) { EXPECT_TRUE(WindowStationVisible()); }

TEST(HostedWindowStation, AnswersItsFlagsAndRefusesOtherQueries) {
  const HWINSTA station = GetProcessWindowStation();
  ASSERT_NE(station, nullptr);
  const struct {
    const char* name;
    HANDLE object;
    int index;
    DWORD length;
    DWORD error;  // ERROR_SUCCESS: the flags come back
    DWORD needed;
  } cases[] = {
      {"the flags", station, UOI_FLAGS, sizeof(USEROBJECTFLAGS), ERROR_SUCCESS, 12},
      {"a null handle", nullptr, UOI_FLAGS, sizeof(USEROBJECTFLAGS), ERROR_INVALID_HANDLE, 0},
      {"another handle", reinterpret_cast<HANDLE>(0x44), UOI_FLAGS, sizeof(USEROBJECTFLAGS),
       ERROR_INVALID_HANDLE, 0},
      {"another query", station, 2, 64, ERROR_INVALID_PARAMETER, 0},
      {"one byte short", station, UOI_FLAGS, sizeof(USEROBJECTFLAGS) - 1, ERROR_BUFFER_OVERFLOW,
       12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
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
    EXPECT_EQ(flags.dwFlags, static_cast<DWORD>(WSF_VISIBLE));
    EXPECT_EQ(buffer[sizeof flags], 0xAB);
  }
}

}  // namespace
