// The whole hosted program on machine folders that are hostile as a whole:
// MARLUN_MACHINE naming no usable folder, drive folders that are links out of
// the machine, registry.reg as a FIFO, a file-size limit, a read-only mount.
// Each run ends as it should and changes nothing it must not.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "file_text.h"
#include "folder_snapshot.h"
#include "hosted_program.h"
#include "machine_folder.h"
#include "read_only_mount.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

const char kInstallDir[] = "C:\\Apps\\Marlith";

// A container with the machine folder (the package in C:\Apps\Marlith, its
// registry entry) and, beside it, a copy of the package outside the machine.
class HostileMachine {
 public:
  HostileMachine() {
    Package(Machine() + "/drive_c/Apps/Marlith");
    Package(Outside() + "/Apps/Marlith");
    std::ofstream(Machine() + "/registry.reg", std::ios::binary) << StandardRegistryText();
  }

  const std::string& Container() const { return container_.Path(); }
  std::string Machine() const { return Container() + "/machine"; }
  std::string Outside() const { return Container() + "/outside"; }
  std::string Registry() const { return Machine() + "/registry.reg"; }

 private:
  static void Package(const std::string& folder) {
    for (std::string file : PackageFiles("")) {
      for (char& c : file) c = c == '\\' ? '/' : c;
      fs::create_directories(fs::path(folder + file).parent_path());
      if (file.back() != '/') std::ofstream(folder + file) << "package";
    }
  }

  TempFolder container_{"marlun-hostile-"};
};

std::vector<std::string> Environment(const std::string& machine) {
  std::vector<std::string> environment = {"USERPROFILE=C:\\Users\\u1"};
  if (!machine.empty()) environment.push_back("MARLUN_MACHINE=" + machine);
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = getenv(name)) environment.push_back(std::string(name) + "=" + value);
  }
  return environment;
}

// The usual start: marlun on the machine folder, the install directory as its
// tail, OK pressed by Enter, ended after 20 s at the most.
ProgramStart StartOn(const std::string& machine, const std::string& tail = kInstallDir) {
  ProgramStart start;
  start.program = MARLUN_PROGRAM;
  start.arguments = {tail};
  start.environment = Environment(machine);
  start.input = "\r";
  start.timeoutSeconds = 20;
  return start;
}

ProgramOutcome RunOn(const std::string& machine, const std::string& tail = kInstallDir) {
  return RunProgram(StartOn(machine, tail));
}

size_t LineCount(const std::string& text) {
  size_t lines = 0;
  for (char c : text) lines += c == '\n' ? 1 : 0;
  return lines;
}

TEST(HostileMachine, UnusableMachineFolderGetsOneLineAndStatusTwo) {
  HostileMachine machine;
  std::ofstream(machine.Container() + "/plain-file") << "not a folder";
  fs::create_directories(machine.Container() + "/empty");
  fs::create_directories(machine.Container() + "/drive-file");
  std::ofstream(machine.Container() + "/drive-file/drive_c") << "not a drive";
  struct {
    const char* name;
    std::string machine;
  } const cases[] = {
      {"unset", ""},
      {"a missing folder", machine.Container() + "/missing"},
      {"a regular file", machine.Container() + "/plain-file"},
      {"a path through a file", machine.Container() + "/plain-file/machine"},
      {"a folder with neither registry.reg nor a drive", machine.Container() + "/empty"},
      {"a folder whose drive_c is a file", machine.Container() + "/drive-file"},
  };
  const FolderSnapshot before = TakeSnapshot(machine.Container());
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const ProgramOutcome outcome = RunOn(row.machine);
    EXPECT_FALSE(outcome.timedOut);
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_EQ(LineCount(outcome.standardError), 1u) << outcome.standardError;
    EXPECT_EQ(outcome.standardError.rfind("marlun: MARLUN_MACHINE ", 0), 0u)
        << outcome.standardError;
    const FolderSnapshot after = TakeSnapshot(machine.Container());
    EXPECT_TRUE(after == before) << DescribeDifference(before, after);
  }
}

// Whether every folder from the root down to path may be searched by any user.
bool EveryoneCanReach(const fs::path& path) {
  for (fs::path at = path; !at.empty(); at = at.parent_path()) {
    struct stat status;
    if (stat(at.c_str(), &status) != 0 || (status.st_mode & S_IXOTH) == 0) return false;
    if (at == at.root_path()) break;
  }
  return true;
}

// A copy of the program that any user can reach and run, in a folder of its
// own: the checkout may lie in a folder other users can't search.
class ProgramForAnyUser {
 public:
  ProgramForAnyUser() {
    chmod(folder_.Path().c_str(), 0755);
    std::error_code error;
    fs::copy_file(MARLUN_PROGRAM, Path(), error);
    if (!error) chmod(Path().c_str(), 0755);
    usable_ = !error && EveryoneCanReach(folder_.Path());
  }

  bool Usable() const { return usable_; }
  std::string Path() const { return folder_.Path() + "/marlun"; }

 private:
  TempFolder folder_{"marlun-program-"};
  bool usable_ = false;
};

// Run as another user, so that the folder's mode counts: one that can be
// listed but not searched, and one that can be searched but not listed.
TEST(HostileMachine, FolderTheUserCantSearchOrListGetsOneLineAndStatusTwo) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
  const ProgramForAnyUser program;
  if (!program.Usable()) {
    GTEST_SKIP() << "no folder other users can search under the temporary directory, so user "
                    "65534 could not run a copy of the program";
  }
  constexpr int kNobody = 65534;
  for (const mode_t mode : {0644, 0311, 0000}) {
    SCOPED_TRACE(mode);
    HostileMachine machine;
    ASSERT_EQ(chmod(machine.Container().c_str(), 0755), 0);
    ASSERT_EQ(chown(machine.Machine().c_str(), kNobody, kNobody), 0);
    const FolderSnapshot before = TakeSnapshot(machine.Container());
    ASSERT_EQ(chmod(machine.Machine().c_str(), mode), 0);
    ProgramStart start = StartOn(machine.Machine());
    start.program = program.Path();
    start.userId = kNobody;
    const ProgramOutcome outcome = RunProgram(start);
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_EQ(LineCount(outcome.standardError), 1u) << outcome.standardError;
    EXPECT_NE(outcome.standardError.find("can't be read and searched"), std::string::npos)
        << outcome.standardError;
    ASSERT_EQ(chmod(machine.Machine().c_str(), 0755), 0);
    const FolderSnapshot after = TakeSnapshot(machine.Container());
    EXPECT_TRUE(after == before) << DescribeDifference(before, after);
  }
}

// A name with a newline and terminal commands in it is shown escaped, on one line.
TEST(HostileMachine, TheMachinesNameIsShownWithItsControlBytesEscaped) {
  HostileMachine machine;
  const ProgramOutcome outcome = RunOn(machine.Container() + "/gone\n\x1b[2Jmarlun: forged\\x");
  EXPECT_EQ(outcome.exitCode, 2);
  EXPECT_EQ(LineCount(outcome.standardError), 1u) << outcome.standardError;
  EXPECT_EQ(outcome.standardError.find('\x1b'), std::string::npos);
  EXPECT_NE(outcome.standardError.find("gone\\x0a\\x1b[2Jmarlun: forged\\\\x'"), std::string::npos)
      << outcome.standardError;
}

// With standard error a pipe no one reads, the documented statuses stay: the
// line can't be written, and no SIGPIPE ends the program instead.
TEST(HostileMachine, AClosedStandardErrorKeepsTheStatus) {
  HostileMachine machine;
  const struct {
    const char* name;
    std::string machine;
    std::string input;
    int expected;
  } cases[] = {
      {"no machine folder", "", "\r", 2},
      {"input ended before OK", machine.Machine(), "", 3},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    ProgramStart start = StartOn(row.machine);
    start.input = row.input;
    start.standardErrorClosed = true;
    const ProgramOutcome outcome = RunProgram(start);
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.exitCode, row.expected);
  }
}

// Drive folders that are links lead nowhere: neither the package's copy
// outside nor anything on the host is touched, and the run still ends with 0.
TEST(HostileMachine, DriveFoldersThatAreLinksAreNoDrives) {
  struct {
    const char* name;
    const char* drive;
    bool toHostRoot;  // else to the folder outside
    bool tailOnHost;  // the tail names the outside copy through the host root
  } const cases[] = {
      {"C: a link to a folder outside", "drive_c", false, false},
      {"D: a link to the host root", "drive_d", true, true},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    HostileMachine machine;
    const std::string drive = machine.Machine() + "/" + row.drive;
    if (fs::exists(drive)) fs::rename(drive, machine.Machine() + "/c-moved-aside");
    fs::create_directory_symlink(row.toHostRoot ? "/" : machine.Outside(), drive);
    std::string tail = kInstallDir;
    if (row.tailOnHost) {
      tail = "D:";
      for (char c : machine.Outside() + "/Apps/Marlith") tail += c == '/' ? '\\' : c;
    }
    FolderSnapshot before = TakeSnapshot(machine.Container());
    const ProgramOutcome outcome = RunOn(machine.Machine(), tail);
    EXPECT_FALSE(outcome.timedOut);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.standardError;
    FolderSnapshot after = TakeSnapshot(machine.Container());
    // The registry's own entry may go; every file stays.
    for (FolderSnapshot* snapshot : {&before, &after}) {
      snapshot->erase("machine/registry.reg");
      snapshot->erase("machine/registry.reg.lock");
    }
    EXPECT_TRUE(after == before) << DescribeDifference(before, after);
  }
}

// registry.reg that can't be read (a FIFO, a link to one): the registry rows
// fail at once, the files still go, nothing hangs, the FIFO stays a FIFO.
TEST(HostileMachine, RegistryThatIsAFifoNeverHangsTheRun) {
  for (const bool throughLink : {false, true}) {
    SCOPED_TRACE(throughLink ? "a link to a FIFO outside" : "a FIFO");
    HostileMachine machine;
    fs::remove(machine.Registry());
    const std::string fifo = throughLink ? machine.Outside() + "/fifo" : machine.Registry();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    if (throughLink) fs::create_symlink(fifo, machine.Registry());
    const ProgramOutcome outcome = RunOn(machine.Machine());
    EXPECT_FALSE(outcome.timedOut);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.standardError;
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
    EXPECT_FALSE(fs::exists(machine.Machine() + "/drive_c/Apps/Marlith/doc/LICENSE"));
    EXPECT_TRUE(fs::exists(machine.Outside() + "/Apps/Marlith/doc/LICENSE"));
  }
}

// A file-size limit below the registry's size: the registry writes fail
// (no SIGXFSZ), registry.reg stays byte for byte and no temp file is left.
TEST(HostileMachine, FileSizeLimitFailsTheWritesNotTheProgram) {
  HostileMachine machine;
  std::string registry = StandardRegistryText() + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Filler]\r\n";
  for (int i = 0; i < 100; ++i)
    registry += "\"v" + std::to_string(i) + "\"=\"some filler text\"\r\n";
  ASSERT_GT(registry.size(), 2048u);
  std::ofstream(machine.Registry(), std::ios::binary) << registry;
  ProgramStart start;
  start.program = "/bin/sh";
  start.arguments = {"-c", "ulimit -f 1 && exec \"$0\" \"$@\"", MARLUN_PROGRAM, kInstallDir};
  start.environment = Environment(machine.Machine());
  start.input = "\r";
  const ProgramOutcome outcome = RunProgram(start);
  EXPECT_FALSE(outcome.timedOut);
  EXPECT_EQ(outcome.signal, 0);
  EXPECT_EQ(outcome.exitCode, 0) << outcome.standardError;
  EXPECT_EQ(ReadWholeFile(machine.Registry()), registry);
  for (const auto& entry : fs::directory_iterator(machine.Machine())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "drive_c" || name == "registry.reg" || name == "registry.reg.lock") << name;
  }
}

// A machine folder on a read-only mount works as far as it can: the run ends
// with 0 and nothing changes. Needs mount.
TEST(HostileMachine, ReadOnlyMachineRunsAndChangesNothing) {
  HostileMachine machine;
  const std::string point = machine.Container() + "/read-only";
  fs::create_directories(point);
  ProgramOutcome outcome;
  const FolderSnapshot before = TakeSnapshot(machine.Machine());
  {
    const ReadOnlyMount mounted(machine.Machine(), point);
    if (!mounted.Problem().empty()) GTEST_SKIP() << mounted.Problem();
    outcome = RunOn(point);
  }
  EXPECT_FALSE(outcome.timedOut);
  EXPECT_EQ(outcome.exitCode, 0) << outcome.standardError;
  const FolderSnapshot after = TakeSnapshot(machine.Machine());
  EXPECT_TRUE(after == before) << DescribeDifference(before, after);
}

}  // namespace

// Out of descriptors, a check that can't answer refuses its row, and the run
// says so in one line and ends with 4: a file another process holds open is
// never deleted, and a run that ends with 0 changed all it should.
TEST(HostileMachine, OutOfDescriptorsNoRowGoesUncheckedSilently) {
  const auto run = [](int limit, FolderSnapshot* after) {
    HostileMachine machine;
    const std::string held = machine.Machine() + "/drive_c/Apps/Marlith/doc/LICENSE";
    const int holder = open(held.c_str(), O_RDONLY | O_CLOEXEC);
    ProgramStart start = StartOn(machine.Machine());
    start.descriptorLimit = limit;
    const ProgramOutcome outcome = RunProgram(start);
    *after = TakeSnapshot(machine.Machine());
    close(holder);
    return outcome;
  };
  FolderSnapshot whole;
  const ProgramOutcome unlimited = run(-1, &whole);
  ASSERT_EQ(unlimited.exitCode, 0) << unlimited.standardError;
  ASSERT_EQ(whole.count("drive_c/Apps/Marlith/doc/LICENSE"), 1u);
  for (int limit = 8; limit <= 26; ++limit) {
    SCOPED_TRACE("descriptor limit " + std::to_string(limit));
    FolderSnapshot after;
    const ProgramOutcome outcome = run(limit, &after);
    EXPECT_FALSE(outcome.timedOut);
    EXPECT_EQ(after.count("drive_c/Apps/Marlith/doc/LICENSE"), 1u);
    if (outcome.exitCode == 0) {
      EXPECT_TRUE(after == whole) << DescribeDifference(whole, after);
      continue;
    }
    EXPECT_TRUE(outcome.exitCode == 4 || outcome.exitCode == 2) << outcome.exitCode;
    EXPECT_EQ(LineCount(outcome.standardError), 1u) << outcome.standardError;
  }
}

// Standard output and error closed at start: the registry's line for a
// malformed file goes nowhere, and never into a file the program opened.
TEST(HostileMachine, ClosedStandardStreamsTakeNoMessagesIntoFiles) {
  HostileMachine machine;
  const std::string malformed = "Windows Registry Editor Version 5.00\r\n\r\nnot a line\r\n";
  std::ofstream(machine.Registry(), std::ios::binary) << malformed;
  ProgramStart start = StartOn(machine.Machine());
  start.outputAndErrorClosed = true;
  const ProgramOutcome outcome = RunProgram(start);
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(ReadWholeFile(machine.Registry()), malformed);
  EXPECT_EQ(ReadWholeFile(machine.Registry() + ".lock"), "");
}

// The malformed registry's line names the machine folder escaped too: a
// newline, ESC and the C1 control CSI (raw and in UTF-8) stay on one line.
TEST(HostileMachine, TheMalformedRegistrysLineShowsTheMachineEscaped) {
  HostileMachine machine;
  const std::string named = machine.Container() +
                            "/m\n\x1b[31m\x9b"
                            "1m\xc2\x9b"
                            "2J";
  fs::rename(machine.Machine(), named);
  std::ofstream(named + "/registry.reg", std::ios::binary)
      << "Windows Registry Editor Version 5.00\r\n\r\nnot a line\r\n";
  const ProgramOutcome outcome = RunOn(named);
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(LineCount(outcome.standardError), 1u) << outcome.standardError;
  for (const char control : {'\x1b', '\x9b'}) {
    EXPECT_EQ(outcome.standardError.find(control), std::string::npos) << outcome.standardError;
  }
  EXPECT_NE(outcome.standardError.find("m\\x0a\\x1b[31m\\x9b1m\\xc2\\x9b2J/registry.reg, line 3"),
            std::string::npos)
      << outcome.standardError;
}
