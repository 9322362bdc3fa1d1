// Faults around the hosted registry's file: the disk filling up during a
// change, kill -9 at each of its system calls, processes changing it at once,
// corrupt and truncated files, and a read-only file.
#include <errno.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "core/file_identity.h"
#include "failing_fsync.h"
#include "file_text.h"
#include "folder_listing.h"
#include "key_path.h"
#include "machine_folder.h"
#include "read_only_mount.h"
#include "registry/registry_handles.h"
#include "registry/registry_parse.h"
#include "registry_generated_files.h"
#include "registry_test_calls.h"
#include "scoped_env.h"
#include "staged_syscalls.h"
#include "win32.h"

namespace fs = std::filesystem;

namespace {

const char kFaultsKey[] = "SOFTWARE\\Faults";

std::string ValueName(char group, int i) {
  char name[16];
  std::snprintf(name, sizeof name, "%c%02d", group, i);
  return name;
}

// A key with values a00.. and b00.. interleaved, and values that must stay,
// beside the package's standard entry.
std::string RegistryWithValues(int perGroup) {
  std::string text = StandardRegistryText() + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Faults]\r\n";
  for (int i = 0; i < perGroup; ++i) {
    for (char group : {'a', 'b'}) {
      text += "\"" + ValueName(group, i) + "\"=\"data of " + ValueName(group, i) + "\"\r\n";
    }
    text += "\"keep" + std::to_string(i) + "\"=dword:0000002a\r\n";
  }
  return text + "\r\n";
}

LONG DeleteFaultsValue(const std::string& name) {
  return DeleteValueOfKey(kFaultsKey, name.c_str());
}

bool Parses(const std::string& bytes, RegistryDocument* doc) {
  RegistryParseError error;
  return ParseRegistry(bytes, doc, &error);
}

bool HasFaultsValue(const RegistryDocument& doc, const std::string& name) {
  uint32_t key = doc.model.FindSubkey(kLocalMachine, "SOFTWARE");
  if (key != RegistryModel::kNone) key = doc.model.FindSubkey(key, "Faults");
  return key != RegistryModel::kNone && doc.model.FindValue(key, name) != RegistryModel::kNone;
}

// Files the stand-in left beside registry.reg besides its lock.
std::vector<std::string> LeftOverFiles(const MachineFolder& machine) {
  std::vector<std::string> names;
  for (const std::string& name : FolderEntries(machine.Root())) {
    if (name.rfind("registry.reg.", 0) == 0 && name != "registry.reg.lock") names.push_back(name);
  }
  return names;
}

struct stat StatOf(const std::string& path) {
  struct stat status = {};
  stat(path.c_str(), &status);
  return status;
}

class RegistryFaults : public ::testing::Test {
 protected:
  std::string RegistryPath() const { return machine_.Root() + "/registry.reg"; }
  MachineFolder machine_;
};

// The file size limit stands for a disk that fills up: writes past it fail
// (SIGXFSZ ignored), as they do on a full disk. The call fails, registry.reg
// stays byte for byte, nothing is left beside it, and without the limit the
// same change goes through.
TEST_F(RegistryFaults, WriteFailingPartWayLeavesTheFileAsItWas) {
  struct Row {
    int values;    // per group of the Faults key
    rlim_t limit;  // of the file size; kHalf and kAlmost stand for parts of the file
  };
  constexpr rlim_t kHalf = ~rlim_t{0};
  constexpr rlim_t kAlmost = ~rlim_t{1};
  const Row rows[] = {{20, 0}, {20, 1}, {20, kHalf}, {20, kAlmost}, {700, 16 * 1024}};
  for (const Row& row : rows) {
    const std::string original = RegistryWithValues(row.values);
    const rlim_t limit = row.limit == kHalf     ? original.size() / 2
                         : row.limit == kAlmost ? original.size() - 40
                                                : row.limit;
    SCOPED_TRACE(std::to_string(original.size()) + " bytes, limit " + std::to_string(limit));
    machine_.WriteRegistry(original);
    const int status = RunInChild([limit] {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit size = {limit, limit};
      if (setrlimit(RLIMIT_FSIZE, &size) != 0) return 2;
      return DeleteFaultsValue("a03") == ERROR_REGISTRY_IO_FAILED ? 0 : 1;
    });
    EXPECT_EQ(status, 0) << "the call must fail with ERROR_REGISTRY_IO_FAILED";
    EXPECT_EQ(machine_.ReadRegistry(), original);
    EXPECT_EQ(FolderEntries(machine_.Root()),
              (std::set<std::string>{"drive_c", "registry.reg", "registry.reg.lock"}));
    EXPECT_EQ(DeleteFaultsValue("a03"), ERROR_SUCCESS) << "without the limit it goes through";
  }
}

// A real full disk: a small tmpfs that a filler file fills up. Needs mount.
TEST_F(RegistryFaults, FullDiskLeavesTheFileAsItWas) {
  const std::string point = machine_.Root() + "/small-disk";
  fs::create_directories(point);
  if (mount("tmpfs", point.c_str(), "tmpfs", 0, "size=256k") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno)
                 << "); the file size limit test covers a failing write";
  }
  struct Unmount {
    std::string point;
    ~Unmount() { umount2(point.c_str(), MNT_DETACH); }
  } unmount{point};
  ScopedEnv machine("MARLUN_MACHINE", point.c_str());
  const std::string original = RegistryWithValues(200);
  ASSERT_GT(original.size(), 8192u);
  std::ofstream(point + "/registry.reg", std::ios::binary) << original;
  // Fill the disk, then give back room for a part of the new file only.
  const std::string filler = point + "/filler";
  {
    std::ofstream out(filler, std::ios::binary);
    const std::string block(4096, 'f');
    while (out.write(block.data(), block.size())) {
    }
  }
  for (const size_t room : {size_t{0}, original.size() / 2}) {
    SCOPED_TRACE(room);
    if (room != 0) fs::resize_file(filler, fs::file_size(filler) - room);
    EXPECT_NE(DeleteFaultsValue("b07"), ERROR_SUCCESS);
    EXPECT_EQ(ReadWholeFile(point + "/registry.reg"), original);
    size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(point)) entries += entry.exists() ? 1 : 0;
    EXPECT_EQ(entries, 3u) << "registry.reg, its lock and the filler only";
  }
  fs::remove(filler);
  EXPECT_EQ(DeleteFaultsValue("b07"), ERROR_SUCCESS) << "with room again the change goes through";
}

// A machine folder on a read-only mount, without a lock file: reads answer,
// full access is refused as for a read-only file, and changes fail. Needs mount.
TEST_F(RegistryFaults, ReadOnlyMountAnswersReadsAndRefusesChanges) {
  const std::string original = RegistryWithValues(2);
  machine_.WriteRegistry(original);
  const std::string point = machine_.Root() + "/read-only";
  fs::create_directories(point);
  const ReadOnlyMount mounted(machine_.Root(), point);
  if (!mounted.Problem().empty()) GTEST_SKIP() << mounted.Problem();
  ScopedEnv machine("MARLUN_MACHINE", point.c_str());
  ASSERT_FALSE(fs::exists(point + "/registry.reg.lock"));
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kFaultsKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  if (key != nullptr) {
    EXPECT_NE(RegDeleteValueA(key, "a00"), ERROR_SUCCESS);
    RegCloseKey(key);
  }
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kFaultsKey, 0, KEY_ALL_ACCESS, &key),
            ERROR_ACCESS_DENIED);
  EXPECT_NE(RegDeleteKeyA(HKEY_LOCAL_MACHINE,
                          "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\marlith"),
            ERROR_SUCCESS);
  EXPECT_EQ(ReadWholeFile(point + "/registry.reg"), original);
}

LONG DeletePackageValue(const char* name) {
  return DeleteValueOfKey("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\marlith", name);
}

// Another tool rewriting registry.reg in place (same inode, same size) after
// a call that kept its parse: between the calls, or while the next call is
// held at each moment of its calls through the table up to its look at
// registry.reg's name and just after it (taking the registry lock, looking at
// the name). That call sees the new bytes, whatever it asks after the look.
TEST_F(RegistryFaults, ChangeInPlaceBetweenCallsIsSeen) {
  const std::string original = RegistryWithValues(3);
  std::string changed = original;
  changed.replace(changed.find("\"a01\""), 5, "\"z01\"");
  StagedSyscalls staged;
  // The moments of a deletion, counted on one of a value the change leaves alone.
  machine_.WriteRegistry(original);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kFaultsKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  StagedSyscalls::ActAt(0, nullptr);
  ASSERT_EQ(RegDeleteValueA(key, "b02"), ERROR_SUCCESS);
  RegCloseKey(key);
  const std::vector<std::string> calls = StagedSyscalls::Calls();
  const auto look = std::find(calls.begin(), calls.end(), "fstatat registry.reg");
  ASSERT_NE(look, calls.end()) << "the deletion looks at the name";
  // Just after the look, which is just before the call that follows it.
  const int lastMoment = 2 * static_cast<int>(look - calls.begin()) + 3;

  for (int moment = 0; moment <= lastMoment; ++moment) {
    SCOPED_TRACE(moment == 0 ? std::string("between the calls")
                             : "moment " + std::to_string(moment) +
                                   (moment % 2 == 1 ? ", just before " : ", just after ") +
                                   calls[static_cast<size_t>(moment - 1) / 2]);
    machine_.WriteRegistry(original);
    const struct stat before = StatOf(RegistryPath());
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kFaultsKey, 0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    bool written = false;
    const auto writeInPlace = [&] {
      std::ofstream(RegistryPath(), std::ios::binary | std::ios::trunc) << changed;
      written = SameFile(StatOf(RegistryPath()), before);
    };
    if (moment == 0) writeInPlace();
    StagedSyscalls::ActAt(moment, writeInPlace);
    EXPECT_EQ(RegDeleteValueA(key, "a01"), ERROR_FILE_NOT_FOUND);
    StagedSyscalls::ActAt(0, nullptr);
    EXPECT_TRUE(written) << "the other tool wrote in place";
    EXPECT_EQ(RegDeleteValueA(key, "z01"), ERROR_SUCCESS);
    RegCloseKey(key);
  }
}

// The same straight after a change of our own, whose parse is kept: the
// other tool's write lands in the clock tick of our rename, so that the
// file's change time may not move; the next call still sees it.
TEST_F(RegistryFaults, ChangeInPlaceAfterOwnChangeIsSeen) {
  const std::string original = RegistryWithValues(3);
  machine_.WriteRegistry(original);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kFaultsKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    const std::string gone = "a0" + std::to_string(round % 3);
    const std::string renamed = "z0" + std::to_string(round % 3);
    ASSERT_EQ(RegDeleteValueA(key, "b00"), ERROR_SUCCESS);
    std::string changed = machine_.ReadRegistry();
    const struct stat before = StatOf(RegistryPath());
    changed.replace(changed.find("\"" + gone + "\""), 5, "\"" + renamed + "\"");
    std::ofstream(RegistryPath(), std::ios::binary | std::ios::trunc) << changed;
    ASSERT_TRUE(SameFile(StatOf(RegistryPath()), before));
    EXPECT_EQ(RegDeleteValueA(key, gone.c_str()), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValueA(key, renamed.c_str()), ERROR_SUCCESS);
    machine_.WriteRegistry(original);
  }
  RegCloseKey(key);
}

// A flush that fails, of the new file or of the folder after the rename:
// the call fails, registry.reg is the old file (same inode, same bytes) and
// no temp file stays. The failures are counted, so the seam is known to work.
TEST_F(RegistryFaults, FailingFsyncLeavesTheOldFile) {
  const std::string original = RegistryWithValues(5);
  for (const FsyncTarget target : {FsyncTarget::RegularFile, FsyncTarget::Directory}) {
    SCOPED_TRACE(target == FsyncTarget::RegularFile ? "the new file" : "the folder");
    machine_.WriteRegistry(original);
    const struct stat before = StatOf(RegistryPath());
    const int failedBefore = FailedFsyncCount();
    {
      FailingFsync failing(target);
      EXPECT_EQ(DeleteFaultsValue("a02"), ERROR_REGISTRY_IO_FAILED);
      EXPECT_EQ(
          DeleteSubkeyOfKey("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall", "marlith"),
          ERROR_REGISTRY_IO_FAILED);
    }
    EXPECT_GE(FailedFsyncCount(), failedBefore + 2);
    EXPECT_EQ(machine_.ReadRegistry(), original);
    EXPECT_TRUE(SameFile(StatOf(RegistryPath()), before));
    EXPECT_TRUE(LeftOverFiles(machine_).empty());
    EXPECT_EQ(DeleteFaultsValue("a02"), ERROR_SUCCESS) << "with flushes working again";
  }
}

// Value deletions, the package's own three changes, then key deletions.
std::vector<std::function<LONG()>> ChangeSequence() {
  std::vector<std::function<LONG()>> changes;
  for (int i = 0; i < 10; ++i)
    changes.push_back([i] { return DeleteFaultsValue(ValueName('a', i)); });
  changes.push_back([] { return DeletePackageValue("UninstallString"); });
  changes.push_back([] { return DeletePackageValue("DisplayName"); });
  changes.push_back([] {
    return DeleteSubkeyOfKey("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall", "marlith");
  });
  for (int i = 0; i < 3; ++i) {
    changes.push_back([i] { return DeleteSubkeyOfKey(kFaultsKey, ValueName('k', i).c_str()); });
  }
  return changes;
}

// A child killed with SIGKILL just before and just after each system call of
// a change, one moment a run: registry.reg is then the state before the change
// or the one after it, never torn and with no earlier change lost, and each
// change's own state is met.
TEST_F(RegistryFaults, KillAtEachSystemCallLeavesWholeChanges) {
  std::string original = RegistryWithValues(10);
  for (int i = 0; i < 3; ++i) {
    original +=
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Faults\\" + ValueName('k', i) + "]\r\n\"v\"=\"w\"\r\n\r\n";
  }
  const std::vector<std::function<LONG()>> changes = ChangeSequence();

  // The state before each change and after the last, and each change's moments.
  StagedSyscalls staged;
  std::vector<std::string> states = {original};
  std::vector<int> moments;
  machine_.WriteRegistry(original);
  for (const auto& change : changes) {
    StagedSyscalls::KillAt(0);
    ASSERT_EQ(change(), ERROR_SUCCESS);
    moments.push_back(StagedSyscalls::Moments());
    states.push_back(machine_.ReadRegistry());
  }
  ASSERT_EQ(std::set<std::string>(states.begin(), states.end()).size(), changes.size() + 1);

  int runs = 0;
  int killed = 0;
  size_t leftOvers = 0;
  std::set<std::string> seen = {original};
  for (size_t c = 0; c < changes.size(); ++c) {
    SCOPED_TRACE("change " + std::to_string(c));
    ASSERT_GE(moments[c], 2) << "the change calls through the table";
    for (int moment = 1; moment <= moments[c]; ++moment) {
      machine_.WriteRegistry(states[c]);
      for (const std::string& name : LeftOverFiles(machine_))
        fs::remove(machine_.Root() + "/" + name);
      StagedSyscalls::KillAt(moment);
      const pid_t child = StartInChild([&changes, c] { return static_cast<int>(changes[c]()); });
      StagedSyscalls::KillAt(0);
      ++runs;
      killed += WaitForChild(child) == -SIGKILL ? 1 : 0;

      const std::string now = machine_.ReadRegistry();
      RegistryDocument doc;
      ASSERT_TRUE(Parses(now, &doc)) << "moment " << moment;
      ASSERT_TRUE(now == states[c] || now == states[c + 1])
          << "moment " << moment << " left a state that is neither before nor after the change";
      seen.insert(now);
      leftOvers += LeftOverFiles(machine_).size();
    }
  }
  std::printf("kill -9: at %d moments, %d killed, %zu of %zu states seen, %zu new files left\n",
              runs, killed, seen.size(), states.size(), leftOvers);
  EXPECT_EQ(killed, runs) << "every moment is met by the child";
  EXPECT_EQ(seen, std::set<std::string>(states.begin(), states.end()))
      << "a kill after each change's replace";
}

// A temp file left by a change that was killed goes with the next change;
// files of the user's that only look like one stay.
TEST_F(RegistryFaults, NextChangeRemovesTempFilesOfKilledChanges) {
  machine_.WriteRegistry(RegistryWithValues(2));
  machine_.AddFile("C:\\unrelated.txt");
  const std::string stale = "registry.reg.~marlun-0123456789abcdef.tmp";
  const std::vector<std::string> usersOwn = {"registry.reg.new-backup",
                                             "registry.reg.new-Ab12Cd",
                                             "registry.reg.~marlun-0123.tmp",
                                             "registry.reg.~marlun-0123456789ABCDEF.tmp",
                                             "registry.reg.~marlun-0123456789abcdeg.tmp",
                                             "registry.reg.~marlun-0123456789abcdef.tmp.bak",
                                             "registry.reg.~marlun-0123456789abcdef.tmpx"};
  std::ofstream(machine_.Root() + "/" + stale, std::ios::binary) << "half";
  for (const std::string& name : usersOwn) {
    std::ofstream(machine_.Root() + "/" + name, std::ios::binary) << "mine";
  }
  fs::create_directory(machine_.Root() + "/registry.reg.~marlun-fedcba9876543210.tmp");
  ASSERT_EQ(LeftOverFiles(machine_).size(), usersOwn.size() + 2);
  for (const auto& change : ChangeSequence()) {
    if (change() == ERROR_SUCCESS) break;
  }
  std::vector<std::string> expected = usersOwn;
  expected.push_back("registry.reg.~marlun-fedcba9876543210.tmp");
  std::vector<std::string> left = LeftOverFiles(machine_);
  std::sort(left.begin(), left.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected);
  for (const std::string& name : usersOwn)
    EXPECT_EQ(ReadWholeFile(machine_.Root() + "/" + name), "mine");
  EXPECT_TRUE(machine_.Exists("C:\\unrelated.txt"));
}

// Two processes deleting values of one key, and a third tool that takes the
// same lock to add keys, all at once: no change is lost.
TEST_F(RegistryFaults, ConcurrentChangesLoseNoUpdate) {
  constexpr int kPerGroup = 25;
  machine_.WriteRegistry(RegistryWithValues(kPerGroup));
  const std::string lockPath = RegistryPath() + ".lock";
  const std::string registryPath = RegistryPath();
  int start[2];
  ASSERT_EQ(pipe(start), 0);

  std::vector<pid_t> children;
  for (char group : {'a', 'b', 't'}) {
    children.push_back(StartInChild([&, group] {
      close(start[1]);
      char go;
      if (read(start[0], &go, 1) != 0) return 2;
      int failures = 0;
      for (int i = 0; i < kPerGroup; ++i) {
        if (group != 't') {
          failures += DeleteFaultsValue(ValueName(group, i)) == ERROR_SUCCESS ? 0 : 1;
          continue;
        }
        // Another tool: exclusive lock, read, append a key, replace by rename.
        const int lock = open(lockPath.c_str(), O_RDWR | O_CREAT, 0644);
        flock(lock, LOCK_EX);
        const std::string temp = registryPath + ".tool";
        std::ofstream(temp, std::ios::binary)
            << ReadWholeFile(registryPath) << "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tool\\"
            << ValueName('k', i) << "]\r\n\"Added\"=\"yes\"\r\n\r\n";
        failures += rename(temp.c_str(), registryPath.c_str()) == 0 ? 0 : 1;
        close(lock);
      }
      return failures == 0 ? 0 : 1;
    }));
  }
  close(start[0]);
  close(start[1]);  // all start together
  for (pid_t child : children) EXPECT_EQ(WaitForChild(child), 0);

  const std::string final = machine_.ReadRegistry();
  RegistryDocument doc;
  ASSERT_TRUE(Parses(final, &doc)) << final;
  const uint32_t software = doc.model.FindSubkey(kLocalMachine, "SOFTWARE");
  const uint32_t tool = doc.model.FindSubkey(software, "Tool");
  ASSERT_NE(tool, RegistryModel::kNone);
  for (int i = 0; i < kPerGroup; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(HasFaultsValue(doc, ValueName('a', i)));
    EXPECT_FALSE(HasFaultsValue(doc, ValueName('b', i)));
    EXPECT_TRUE(HasFaultsValue(doc, "keep" + std::to_string(i)));
    EXPECT_NE(doc.model.FindSubkey(tool, ValueName('k', i)), RegistryModel::kNone);
  }
}

}  // namespace

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// The process's address space now, in bytes.
size_t AddressSpaceInUse() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0;
  statm >> pages;
  return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// A process whose address space is limited (ulimit -v) runs out of memory
// in the read, the parse or the edit: each call fails with
// ERROR_NOT_ENOUGH_MEMORY and changes nothing, the process goes on, and
// with room again the same call goes through.
TEST(RegistryMemory, RunningOutFailsTheCallNotTheProcess) {
  if (kAddressSanitizer) GTEST_SKIP() << "the sanitizer's shadow memory needs the address space";
  MachineFolder machine;
  std::string text = GeneratedRegistry(FileShape::Mixed, size_t{24} << 20);
  text += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Faults]\r\n\"Gone\"=\"g\"\r\n";
  machine.WriteRegistry(text);
  int failedCalls = 0;
  for (const size_t extraMb : {1, 8, 24, 32, 40, 48, 64, 96}) {
    SCOPED_TRACE(extraMb);
    int answers[2];
    ASSERT_EQ(pipe(answers), 0);
    const int status = RunInChild([&] {
      rlimit limit = {};
      getrlimit(RLIMIT_AS, &limit);
      const rlim_t hard = limit.rlim_max;
      limit.rlim_cur = AddressSpaceInUse() + (extraMb << 20);
      if (setrlimit(RLIMIT_AS, &limit) != 0) return 90;
      const LONG limited = DeleteFaultsValue("Gone");
      limit.rlim_cur = hard;
      if (setrlimit(RLIMIT_AS, &limit) != 0) return 91;
      const LONG again = limited == ERROR_SUCCESS ? ERROR_SUCCESS : DeleteFaultsValue("Gone");
      const LONG both[2] = {limited, again};
      return write(answers[1], both, sizeof both) == sizeof both ? 0 : 92;
    });
    close(answers[1]);
    LONG both[2] = {-1, -1};
    EXPECT_EQ(read(answers[0], both, sizeof both), static_cast<ssize_t>(sizeof both));
    close(answers[0]);
    EXPECT_EQ(status, 0) << "the process must go on";
    EXPECT_TRUE(both[0] == ERROR_SUCCESS || both[0] == ERROR_NOT_ENOUGH_MEMORY) << both[0];
    EXPECT_EQ(both[1], ERROR_SUCCESS) << "with room again the call goes through";
    failedCalls += both[0] == ERROR_NOT_ENOUGH_MEMORY ? 1 : 0;
    EXPECT_EQ(machine.ReadRegistry().find("\"Gone\""), std::string::npos);
    machine.WriteRegistry(text);
  }
  EXPECT_GE(failedCalls, 3) << "the limits should fall in the read, the parse and the edit";
}

}  // namespace
