// The run's directory strings: taken as they are, bounded, never undefined.
#include "run_context.h"

#include <gtest/gtest.h>

#include <string>

#include "machine_folder.h"
#include "scoped_env.h"

namespace {

TEST(BuildRunContext, TakesTailAndDirectoriesUnchanged) {
  MachineFolder machine;
  ScopedEnv windir("windir", nullptr);
  ScopedEnv profile("USERPROFILE", "C:\\Profiles\\u1");
  const RunContext context = BuildRunContext("\"C:\\Apps\\Marlith\\\"  ");
  EXPECT_STREQ(context.installDir, "\"C:\\Apps\\Marlith\\\"  ");
  EXPECT_STREQ(context.windowsDir, "C:\\WINDOWS");
  EXPECT_STREQ(context.systemDir, "C:\\WINDOWS\\SYSTEM32");
  EXPECT_STREQ(context.desktopDir, "C:\\Profiles\\u1\\Desktop\\");
}

TEST(BuildRunContext, CutsTheTailTo259Characters) {
  MachineFolder machine;
  for (size_t length : {258u, 259u, 260u, 1000u}) {
    SCOPED_TRACE(length);
    const std::string tail = "C:\\" + std::string(length - 3, 'a');
    const RunContext context = BuildRunContext(tail.c_str());
    EXPECT_EQ(std::string(context.installDir), tail.substr(0, kMaxInstallDirChars));
  }
}

struct DesktopCase {
  const char* name;
  const char* profile;  // null: unset
  const char* windir;   // null: unset
  std::string desktop;
};

TEST(BuildRunContext, DerivesTheDesktopFromProfileOrWindowsDirectory) {
  MachineFolder machine;
  const std::string fits = "C:\\" + std::string(247, 'p');     // + "\Desktop\": 259
  const std::string tooLong = "C:\\" + std::string(248, 'p');  // 260: no room for the NUL
  const DesktopCase cases[] = {
      {"profile set", "C:\\Profiles\\u1", nullptr, "C:\\Profiles\\u1\\Desktop\\"},
      {"profile empty", "", nullptr, "\\Desktop\\"},
      {"profile unset", nullptr, nullptr, "C:\\WINDOWS\\Desktop\\"},
      {"profile unset, windir set", nullptr, "D:\\Win", "D:\\Win\\Desktop\\"},
      {"longest profile that fits", fits.c_str(), nullptr, fits + "\\Desktop\\"},
      {"profile too long: no desktop", tooLong.c_str(), nullptr, ""},
      {"Windows directory too long: no desktop", nullptr, tooLong.c_str(), ""},
  };
  for (const DesktopCase& row : cases) {
    SCOPED_TRACE(row.name);
    ScopedEnv profile("USERPROFILE", row.profile);
    ScopedEnv windir("windir", row.windir);
    const RunContext context = BuildRunContext("C:\\Apps");
    EXPECT_EQ(std::string(context.desktopDir), row.desktop);
  }
}

TEST(BuildRunContext, DirectoryThatDoesNotFitIsEmpty) {
  MachineFolder machine;
  const std::string longWindir = "C:\\" + std::string(300, 'w');
  ScopedEnv windir("windir", longWindir.c_str());
  const RunContext context = BuildRunContext("C:\\Apps");
  EXPECT_STREQ(context.windowsDir, "");
  EXPECT_STREQ(context.systemDir, "");
}

}  // namespace
