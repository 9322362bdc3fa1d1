// The environment lookup and the Windows and system directory queries.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "scoped_env.h"
#include "win32.h"

namespace {

constexpr char kGuard = '#';

TEST(EnvironmentTest, MatchesNamesWithoutRegardToCase) {
  ScopedEnv variables({{"USERPROFILE", "C:\\Profiles\\u1"},
                       {"MarlunTwice", "mixed"},
                       {"MARLUNTWICE", "upper"},
                       {"MARLUN_EMPTY", ""},
                       {"MARLUN_UNSET", nullptr}});
  const struct {
    const char* name;
    DWORD result;
    const char* value;
    DWORD lastError;
  } cases[] = {
      {"USERPROFILE", 14, "C:\\Profiles\\u1", 1234},
      {"UserProfile", 14, "C:\\Profiles\\u1", 1234},
      {"userprofile", 14, "C:\\Profiles\\u1", 1234},
      {"MarlunTwice", 5, "mixed", 1234},
      {"MARLUNTWICE", 5, "upper", 1234},
      {"MARLUN_EMPTY", 0, "", 1234},  // an empty value keeps the last error
      {"marlun_unset", 0, nullptr, ERROR_ENVVAR_NOT_FOUND},
      {"", 0, nullptr, ERROR_ENVVAR_NOT_FOUND},
      {"USERPROFILE=C", 0, nullptr, ERROR_ENVVAR_NOT_FOUND},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    char buffer[64];
    std::memset(buffer, kGuard, sizeof buffer);
    SetLastError(1234);
    EXPECT_EQ(GetEnvironmentVariableA(row.name, buffer, sizeof buffer), row.result);
    EXPECT_EQ(GetLastError(), row.lastError);
    if (row.value != nullptr) {
      EXPECT_STREQ(buffer, row.value);
    }
  }
}

// Every query answers with the length when the text fits and otherwise with
// the size it needs, never writing at or past size.
void ExpectBufferRule(const std::string& text, const std::function<DWORD(char*, DWORD)>& query) {
  const DWORD length = static_cast<DWORD>(text.size());
  for (DWORD size : {DWORD{0}, DWORD{1}, length - 1, length, length + 1, length + 20}) {
    SCOPED_TRACE(size);
    char buffer[300];
    std::memset(buffer, kGuard, sizeof buffer);
    const DWORD result = query(buffer, size);
    if (size > length) {
      EXPECT_EQ(result, length);
      EXPECT_EQ(std::string(buffer), text);
    } else {
      EXPECT_EQ(result, length + 1);
    }
    for (DWORD i = std::min<DWORD>(size, length + 1); i < sizeof buffer; ++i) {
      ASSERT_EQ(buffer[i], kGuard) << "written at " << i;
    }
  }
  EXPECT_EQ(query(nullptr, 0), length + 1);
}

TEST(EnvironmentTest, VariablesFollowTheBufferRule) {
  ScopedEnv variables({{"USERPROFILE", "C:\\Profiles\\u1"}, {"MARLUN_EMPTY", ""}});
  ExpectBufferRule("C:\\Profiles\\u1", [](char* buffer, DWORD size) {
    return GetEnvironmentVariableA("userprofile", buffer, size);
  });
  EXPECT_EQ(GetEnvironmentVariableA("MARLUN_EMPTY", nullptr, 0), 1u);
}

TEST(EnvironmentTest, DirectoriesComeFromWindirOrTheDefault) {
  const struct {
    const char* name;
    const char* variable;
    const char* value;
    const char* windows;
    const char* system;
  } cases[] = {
      {"unset", "windir", nullptr, "C:\\WINDOWS", "C:\\WINDOWS\\SYSTEM32"},
      {"empty", "windir", "", "C:\\WINDOWS", "C:\\WINDOWS\\SYSTEM32"},
      {"windir", "windir", "D:\\OS", "D:\\OS", "D:\\OS\\SYSTEM32"},
      {"upper-case name", "WINDIR", "E:\\WINNT", "E:\\WINNT", "E:\\WINNT\\SYSTEM32"},
      {"mixed-case name", "WinDir", "C:\\Win", "C:\\Win", "C:\\Win\\SYSTEM32"},
      {"trailing separator", "windir", "F:\\", "F:\\", "F:\\SYSTEM32"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    ScopedEnv variables(
        {{"windir", nullptr}, {"WINDIR", nullptr}, {"WinDir", nullptr}, {row.variable, row.value}});
    ExpectBufferRule(row.windows,
                     [](char* buffer, DWORD size) { return GetWindowsDirectoryA(buffer, size); });
    ExpectBufferRule(row.system,
                     [](char* buffer, DWORD size) { return GetSystemDirectoryA(buffer, size); });
  }
}

}  // namespace
