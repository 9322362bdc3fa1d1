// Whole runs of the removal over real machine folders: what goes, what stays,
// and the positions reported on the way.
#include "removal_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "folder_snapshot.h"
#include "machine_folder.h"
#include "run_context.h"
#include "scoped_env.h"

namespace fs = std::filesystem;

namespace {

const char kInstall[] = "C:\\Apps\\Marlith";
const char kProfile[] = "C:\\Users\\u1";
const char kShortcut[] = "C:\\Users\\u1\\Desktop\\marlith.lnk";
const char kPackageKeyLine[] =
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\marlith]";

struct Recording {
  std::vector<int> positions;
  int pumps = 0;
};

void RecordProgress(void* state, int position) {
  static_cast<Recording*>(state)->positions.push_back(position);
}
void RecordPump(void* state) { ++static_cast<Recording*>(state)->pumps; }

Recording RunOver(const std::string& tail) {
  Recording recording;
  const RunContext context = BuildRunContext(tail.c_str());
  RunRemoval(context, ProgressSink{&recording, RecordProgress, RecordPump});
  return recording;
}

// Every path under a host folder (FolderPaths). The registry's lock file is
// the stand-in's own and not part of the machine.
std::set<std::string> Snapshot(const std::string& root) {
  std::set<std::string> paths = FolderPaths(root);
  paths.erase("registry.reg.lock");
  return paths;
}

// A machine with the package installed, its registry entry and its shortcut.
class InstalledPackage : public ::testing::Test {
 protected:
  InstalledPackage() : profile_("USERPROFILE", kProfile), windir_("windir", nullptr) {
    machine_.AddAll(PackageFiles(kInstall));
    machine_.AddFile(kShortcut);
    machine_.WriteRegistry(StandardRegistryText());
  }

  void ExpectPackageRegistryEntryGone() {
    const std::string registry = machine_.ReadRegistry();
    EXPECT_EQ(registry.find(kPackageKeyLine), std::string::npos) << registry;
    EXPECT_NE(registry.find("\"DisplayName\"=\"Other program\""), std::string::npos) << registry;
  }

  MachineFolder machine_;
  ScopedEnv profile_;
  ScopedEnv windir_;
};

TEST_F(InstalledPackage, RemovesEverythingOfThePackage) {
  RunOver(kInstall);
  EXPECT_FALSE(machine_.Exists(kInstall));
  EXPECT_FALSE(machine_.Exists(kShortcut));
  EXPECT_TRUE(machine_.Exists("C:\\Users\\u1\\Desktop"));
  EXPECT_TRUE(machine_.Exists("C:\\Apps"));
  ExpectPackageRegistryEntryGone();
}

TEST_F(InstalledPackage, ReportsEveryRowThenHundred) {
  const Recording recording = RunOver(kInstall);
  const std::vector<int> expected = {0,  0,  1,  3,  5,  7,  9,  11, 13, 15, 16, 18, 20, 22,
                                     24, 26, 28, 30, 32, 33, 35, 37, 39, 41, 43, 45, 47, 49,
                                     50, 52, 54, 56, 58, 60, 62, 64, 66, 67, 69, 71, 73, 75,
                                     77, 79, 81, 83, 84, 86, 88, 90, 92, 94, 96, 98, 100};
  EXPECT_EQ(recording.positions, expected);
  EXPECT_EQ(recording.pumps, 53);
}

TEST_F(InstalledPackage, LeavesWhatCannotGoAndWhatIsNotThePackages) {
  struct Obstacle {
    const char* name;
    void (*arrange)(MachineFolder&);
    std::vector<std::string> staying;
  };
  const std::string data = std::string(kInstall) + "\\data";
  const Obstacle obstacles[] = {
      {"a user's own file keeps its directories",
       [](MachineFolder& m) { m.AddFile("C:\\Apps\\Marlith\\data\\mine.txt"); },
       {"C:\\Apps\\Marlith\\data\\mine.txt", data, kInstall}},
      {"a read-only file stays",
       [](MachineFolder& m) {
         chmod(m.HostPath("C:\\Apps\\Marlith\\data\\pic05.rgb").c_str(), 0444);
       },
       {"C:\\Apps\\Marlith\\data\\pic05.rgb", data, kInstall}},
      {"a non-empty doc directory stays",
       [](MachineFolder& m) { m.AddFile("C:\\Apps\\Marlith\\doc\\notes\\n.txt"); },
       {"C:\\Apps\\Marlith\\doc\\notes\\n.txt", kInstall}},
  };
  for (const Obstacle& row : obstacles) {
    SCOPED_TRACE(row.name);
    MachineFolder machine;
    machine.AddAll(PackageFiles(kInstall));
    row.arrange(machine);
    RunOver(kInstall);
    for (const std::string& path : row.staying) EXPECT_TRUE(machine.Exists(path)) << path;
    EXPECT_FALSE(machine.Exists("C:\\Apps\\Marlith\\data\\pic01.rgb"));
    EXPECT_FALSE(machine.Exists("C:\\Apps\\Marlith\\marlun.exe"));
  }
}

TEST_F(InstalledPackage, KeyWithASubkeyLosesItsValuesButStays) {
  machine_.WriteRegistry(StandardRegistryText() +
                         "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\"
                         "Uninstall\\marlith\\Sub]\r\n\"Kept\"=\"yes\"\r\n\r\n");
  RunOver(kInstall);
  const std::string registry = machine_.ReadRegistry();
  EXPECT_NE(registry.find(kPackageKeyLine), std::string::npos);
  EXPECT_EQ(registry.find("UninstallString"), std::string::npos);
  EXPECT_EQ(registry.find("\"DisplayName\"=\"MARLITH\""), std::string::npos);
  EXPECT_NE(registry.find("\"Kept\"=\"yes\""), std::string::npos);
}

TEST_F(InstalledPackage, EmptyTailTouchesNoFileButStillClearsRegistryAndShortcut) {
  // Decoys at the drive root named like the table's entries must all stay.
  machine_.AddAll(PackageFiles("C:"));
  const std::set<std::string> before = Snapshot(machine_.HostPath("C:\\"));
  const Recording recording = RunOver("");
  std::set<std::string> expected = before;
  expected.erase("Users/u1/Desktop/marlith.lnk");
  EXPECT_EQ(Snapshot(machine_.HostPath("C:\\")), expected);
  ExpectPackageRegistryEntryGone();
  EXPECT_EQ(recording.positions.size(), 55u);
}

// Without a desktop directory the row would name a bare marlith.lnk, which is
// the current directory's (C:\ here): the row is skipped and that file stays.
TEST_F(InstalledPackage, ShortcutRowSkippedWhenTheProfileIsTooLong) {
  const std::string longProfile = "C:\\" + std::string(200, 'p') + "\\" + std::string(47, 'q');
  ScopedEnv profile("USERPROFILE", longProfile.c_str());
  machine_.AddFile(longProfile.substr(0, 250) + "\\Desktop\\marlith.lnk");
  machine_.AddFile("C:\\marlith.lnk");
  const Recording recording = RunOver(kInstall);
  EXPECT_TRUE(machine_.Exists(longProfile.substr(0, 250) + "\\Desktop\\marlith.lnk"));
  EXPECT_TRUE(machine_.Exists("C:\\marlith.lnk"));
  EXPECT_FALSE(machine_.Exists(kInstall));
  EXPECT_EQ(recording.positions.size(), 55u);
}

TEST_F(InstalledPackage, ShortcutUnderTheWindowsDirectoryWithoutAProfile) {
  ScopedEnv profile("USERPROFILE", nullptr);
  machine_.AddFile("C:\\WINDOWS\\Desktop\\marlith.lnk");
  RunOver(kInstall);
  EXPECT_FALSE(machine_.Exists("C:\\WINDOWS\\Desktop\\marlith.lnk"));
  EXPECT_TRUE(machine_.Exists(kShortcut));
}

struct HostileTail {
  const char* name;
  std::string tail;
  bool packageGoes;  // whether the install directory's entries are removed
};

// Whatever the tail, nothing changes outside the package's named targets, and
// nothing at all outside the machine folder.
TEST(HostileTails, TouchNothingButTheNamedTargets) {
  const HostileTail tails[] = {
      {"quoted", "\"C:\\Apps\\Marlith\"", false},
      {"trailing backslash", "C:\\Apps\\Marlith\\", true},
      {"climbing past the root", "C:\\..\\..\\..\\Apps\\Marlith", true},
      {"invalid character", "C:\\Apps\\Mar|lith", false},
      {"wildcard", "C:\\Apps\\Marl*", false},
      {"over 259 characters", "C:\\Apps\\Marlith\\" + std::string(300, 'x'), false},
      {"UNC naming no share of the machine", "\\\\server\\share\\Marlith", false},
      {"device namespace", "\\\\.\\C:\\Apps\\Marlith", true},
      {"device namespace climbing to the drive", "\\\\.\\C:\\x\\..\\Apps\\Marlith", true},
      {"device namespace climbing above the drive", "\\\\.\\C:\\..\\C:\\Apps\\Marlith", true},
      {"a device", "\\\\.\\NUL\\Apps\\Marlith", false},
  };
  for (const HostileTail& row : tails) {
    SCOPED_TRACE(row.name);
    MachineFolder machine;
    ScopedEnv profile("USERPROFILE", kProfile);
    machine.AddAll(PackageFiles(kInstall));
    machine.AddAll(PackageFiles("C:"));
    machine.AddFile("C:\\Apps\\other.txt");
    const std::set<std::string> before = Snapshot(machine.Root());
    RunOver(row.tail);
    std::set<std::string> expected;
    for (const std::string& path : before) {
      const bool inPackage = path.rfind("drive_c/Apps/Marlith/", 0) == 0;
      if (!(row.packageGoes && inPackage)) expected.insert(path);
    }
    EXPECT_EQ(Snapshot(machine.Root()), expected);
  }
}

TEST(HostileTails, SymbolicLinkOutOfTheDriveIsFollowedInsideIt) {
  // The data directory links to a host folder outside the machine that holds
  // files named like the package's: none of them may go.
  MachineFolder machine;
  const std::string outside = machine.Root() + "-outside";
  fs::create_directories(outside);
  for (const char* name : {"pic01.rgb", "snd01.wav", "snd09.wav"}) {
    machine.AddFile(std::string("C:\\Apps\\Marlith\\doc\\") + name);
    fs::copy_file(machine.HostPath(std::string("C:\\Apps\\Marlith\\doc\\") + name),
                  outside + "/" + name);
  }
  fs::create_directory_symlink(outside, machine.HostPath("C:\\Apps\\Marlith\\data"));
  const std::set<std::string> outsideBefore = Snapshot(outside);
  RunOver(kInstall);
  EXPECT_EQ(Snapshot(outside), outsideBefore);
  fs::remove_all(outside);
}

}  // namespace
