// Key paths: which roots are known, where the walk stops, and that neither a
// walk nor a whole run leaves a key handle open.
#include "key_path.h"

#include <gtest/gtest.h>

#include <string>

#include "machine_folder.h"
#include "registry/registry_handles.h"
#include "removal_run.h"

namespace {

TEST(OpenKeyPath, RootAloneIsThePredefinedKey) {
  MachineFolder machine;
  EXPECT_EQ(OpenKeyPath("HKLM"), HKEY_LOCAL_MACHINE);
  EXPECT_EQ(OpenKeyPath("HKLM\\"), HKEY_LOCAL_MACHINE);
  EXPECT_EQ(OpenKeyPath("HKCR"), HKEY_CLASSES_ROOT);
  EXPECT_EQ(OpenKeyPath("HKCU"), HKEY_CURRENT_USER);
  EXPECT_EQ(OpenKeyPath("HKUS"), HKEY_USERS);
}

TEST(OpenKeyPath, RefusesUnknownRootsAndOverlongNames) {
  MachineFolder machine;
  machine.WriteRegistry(StandardRegistryText());
  const std::string longName(1024, 'k');
  const std::string longestName(1023, 'k');
  const std::string refused[] = {
      "hklm\\SOFTWARE",
      "HKEY_LOCAL_MACHINE\\SOFTWARE",
      "",
      "\\SOFTWARE",
      "HKLM\\" + longName,
      longName,
      "HKLM\\" + longestName,  // fits the name buffer, but no such key
  };
  const size_t openBefore = HostedOpenKeyCount();
  for (const std::string& path : refused) {
    SCOPED_TRACE(path.substr(0, 40));
    EXPECT_EQ(OpenKeyPath(path.c_str()), nullptr);
    EXPECT_EQ(HostedOpenKeyCount(), openBefore);
  }
}

void IgnoreProgress(void*, int) {}
void IgnorePump(void*) {}

TEST(OpenKeyPath, WholeRunClosesEveryKey) {
  MachineFolder machine;
  machine.WriteRegistry(StandardRegistryText());
  const size_t openBefore = HostedOpenKeyCount();
  RunRemoval(BuildRunContext("C:\\Apps\\Marlith"),
             ProgressSink{nullptr, IgnoreProgress, IgnorePump});
  EXPECT_EQ(HostedOpenKeyCount(), openBefore);
}

}  // namespace
