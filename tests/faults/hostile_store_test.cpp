// registry.reg and registry.reg.lock as something other than a regular file
// of the machine folder: FIFOs, directories, links (dangling, to outside, to
// a file inside), huge sparse files. Every call fails at once with the
// store's error, nothing is rewritten or created, nothing outside is touched.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "child_process.h"
#include "folder_listing.h"
#include "machine_folder.h"
#include "temp_folder.h"
#include "win32.h"

namespace fs = std::filesystem;

namespace {

const char kUninstall[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// Makes one call in a child, so that a call that hangs fails the case instead
// of the test program; its answer comes back as the exit code (an Answer, 3
// for any other error, -signal when it was killed).
int CallInChild(const std::function<LONG()>& call, unsigned seconds) {
  return RunInChild([&] {
    alarm(seconds);  // a call that hangs ends the child by SIGALRM
    const LONG status = call();
    return status == ERROR_SUCCESS              ? 0
           : status == ERROR_CANTREAD           ? 1
           : status == ERROR_REGISTRY_IO_FAILED ? 2
                                                : 3;
  });
}

LONG OpenPackageKey() {
  HKEY key = nullptr;
  const LONG status = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstall, 0, KEY_READ, &key);
  if (key != nullptr) RegCloseKey(key);
  return status;
}

LONG DeletePackageKey() {
  return RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kUninstall) + "\\marlith").c_str());
}

LONG DeleteValueOfRoot() { return RegDeleteValueA(HKEY_LOCAL_MACHINE, "Nothing"); }

enum class Answer { Success = 0, StoreUnreadable = 1, LockUnusable = 2 };

struct StoreCase {
  const char* name;
  std::function<void(const std::string& machine, const std::string& outside)> make;
  Answer answer;
};

std::vector<StoreCase> StoreCases() {
  const auto fifo = [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); };
  const auto sparse = [](const std::string& path, off_t size) {
    std::ofstream(path) << "Windows Registry Editor Version 5.00\r\n";
    ASSERT_EQ(truncate(path.c_str(), size), 0);
  };
  return {
      {"registry.reg a FIFO",
       [fifo](const std::string& m, const std::string&) { fifo(m + "/registry.reg"); },
       Answer::StoreUnreadable},
      {"registry.reg a link to a FIFO outside",
       [fifo](const std::string& m, const std::string& o) {
         fifo(o + "/fifo");
         fs::create_symlink(o + "/fifo", m + "/registry.reg");
       },
       Answer::StoreUnreadable},
      {"registry.reg a link to a good file outside",
       [](const std::string& m, const std::string& o) {
         std::ofstream(o + "/registry.reg", std::ios::binary) << StandardRegistryText();
         fs::create_symlink(o + "/registry.reg", m + "/registry.reg");
       },
       Answer::StoreUnreadable},
      {"registry.reg a link to a good file inside",
       [](const std::string& m, const std::string&) {
         std::ofstream(m + "/real.reg", std::ios::binary) << StandardRegistryText();
         fs::create_symlink("real.reg", m + "/registry.reg");
       },
       Answer::StoreUnreadable},
      {"registry.reg a directory",
       [](const std::string& m, const std::string&) { fs::create_directory(m + "/registry.reg"); },
       Answer::StoreUnreadable},
      {"registry.reg a sparse file of 2 GiB",
       [sparse](const std::string& m, const std::string&) {
         sparse(m + "/registry.reg", off_t{2} << 30);
       },
       Answer::StoreUnreadable},
      {"registry.reg a sparse file of 1 TiB",
       [sparse](const std::string& m, const std::string&) {
         sparse(m + "/registry.reg", off_t{1} << 40);
       },
       Answer::StoreUnreadable},
      {"the lock a dangling link to outside",
       [](const std::string& m, const std::string& o) {
         fs::create_symlink(o + "/made-by-marlun", m + "/registry.reg.lock");
       },
       Answer::LockUnusable},
      {"the lock a link to a file outside",
       [](const std::string& m, const std::string& o) {
         std::ofstream(o + "/lock") << "";
         fs::create_symlink(o + "/lock", m + "/registry.reg.lock");
       },
       Answer::LockUnusable},
      {"the lock a FIFO",
       [fifo](const std::string& m, const std::string&) { fifo(m + "/registry.reg.lock"); },
       Answer::LockUnusable},
      {"the lock a directory",
       [](const std::string& m, const std::string&) {
         fs::create_directory(m + "/registry.reg.lock");
       },
       Answer::LockUnusable},
  };
}

TEST(HostileStore, CallsFailAtOnceAndTouchNothing) {
  for (const StoreCase& row : StoreCases()) {
    SCOPED_TRACE(row.name);
    MachineFolder machine;
    TempFolder outside("marlun-outside-");
    machine.AddFile("C:\\keep.txt");
    row.make(machine.Root(), outside.Path());
    // The lock file is made when missing; here it is there from the start.
    const std::string lock = machine.Root() + "/registry.reg.lock";
    if (!fs::is_symlink(lock) && !fs::exists(lock)) std::ofstream(lock) << "";
    const std::string machineBefore = FolderListing(machine.Root());
    const std::string outsideBefore = FolderListing(outside.Path());
    const int expected = static_cast<int>(row.answer);
    EXPECT_EQ(CallInChild(OpenPackageKey, 5), expected);
    EXPECT_EQ(CallInChild(DeletePackageKey, 5), expected);
    EXPECT_EQ(CallInChild(DeleteValueOfRoot, 5), expected);
    EXPECT_EQ(FolderListing(machine.Root()), machineBefore);
    EXPECT_EQ(FolderListing(outside.Path()), outsideBefore);
  }
}

// A lock name that is a FIFO (or a device node) is looked at, never opened:
// opening one may act (a FIFO's writer goes on, a device does something).
TEST(HostileStore, ALockThatIsNoRegularFileIsNeverOpened) {
  MachineFolder machine;
  machine.WriteRegistry(StandardRegistryText());
  const std::string lock = machine.Root() + "/registry.reg.lock";
  ASSERT_EQ(mkfifo(lock.c_str(), 0644), 0);
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, lock.c_str(), IN_OPEN), 0);
  EXPECT_EQ(CallInChild(OpenPackageKey, 5), static_cast<int>(Answer::LockUnusable));
  char events[4096];
  EXPECT_LT(read(watch, events, sizeof events), 0) << "the FIFO was opened";
  close(watch);
}

}  // namespace
