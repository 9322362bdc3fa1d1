// Whole runs of the removal over machine folders with links where an ordinary
// user could plant them: links a user owns are never gone through, links an
// administrator owns are, and a folder swapped for a link at any point of the
// run never leads a row to a decoy.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "files/file_call_observer.h"
#include "machine_folder.h"
#include "removal_run.h"
#include "run_context.h"
#include "scoped_env.h"

namespace fs = std::filesystem;

namespace {

const char kInstall[] = "C:\\Apps\\Marlith";
const char kProfile[] = "C:\\Users\\u1";
const char kShortcut[] = "C:\\Users\\u1\\Desktop\\marlith.lnk";
constexpr uid_t kUser = 1000;  // an ordinary account; root stands for Administrators

void RunOver(const char* tail) {
  const RunContext context = BuildRunContext(tail);
  RunRemoval(context, ProgressSink{nullptr, [](void*, int) {}, [](void*) {}});
}

// Every entry under a host folder, links as themselves, with a link's target.
std::set<std::string> Snapshot(const std::string& root) {
  std::set<std::string> entries;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    std::string entry = fs::relative(it->path(), root).string();
    if (it->is_symlink()) entry += " -> " + fs::read_symlink(it->path()).string();
    entries.insert(entry);
  }
  return entries;
}

// A link at windowsPath to target (a host link text: "/Decoy" is C:\Decoy),
// owned by root (an administrator's) or by an ordinary user.
void MakeLink(MachineFolder& machine, const std::string& windowsPath, const std::string& target,
              bool users) {
  const std::string host = machine.HostPath(windowsPath);
  fs::remove_all(host);
  fs::create_directories(fs::path(host).parent_path());
  fs::create_symlink(target, host);
  // Without root, every link the test makes is already an ordinary user's.
  if (users && geteuid() == 0) {
    ASSERT_EQ(lchown(host.c_str(), kUser, kUser), 0) << host;
  }
}

struct LinkCase {
  const char* name;
  const char* link;                     // where the link is planted
  const char* target;                   // what it leads to: a folder (or file) under C:\Out
  std::vector<std::string> behind;      // what is made behind it, named as the rows name it
  std::vector<std::string> goneEither;  // what goes whoever owns the link
};

const LinkCase kLinkCases[] = {
    {"data",
     "C:\\Apps\\Marlith\\data",
     "/Out/data",
     {"C:\\Out\\data\\pic01.rgb", "C:\\Out\\data\\snd13.wav"},
     {"C:\\Apps\\Marlith\\doc", "C:\\Apps\\Marlith\\data", kInstall, kShortcut}},
    {"doc",
     "C:\\Apps\\Marlith\\doc",
     "/Out/doc",
     {"C:\\Out\\doc\\README.HTM", "C:\\Out\\doc\\LICENSE"},
     {"C:\\Apps\\Marlith\\data", "C:\\Apps\\Marlith\\doc", kInstall, kShortcut}},
    {"install directory", kInstall, "/Out", PackageFiles("C:\\Out"), {kInstall, kShortcut}},
    {"its parent", "C:\\Apps", "/Out", PackageFiles("C:\\Out\\Marlith"), {kShortcut}},
    {"profile", kProfile, "/Out", {"C:\\Out\\Desktop\\marlith.lnk"}, {kInstall}},
    {"Desktop", "C:\\Users\\u1\\Desktop", "/Out", {"C:\\Out\\marlith.lnk"}, {kInstall}},
};

// The package in C:\Apps\Marlith with its shortcut, and a link planted as a
// row says, to a folder C:\Out holding files of the names the rows name.
class LinkedMachine {
 public:
  LinkedMachine(const LinkCase& row, bool users)
      : profile_("USERPROFILE", kProfile), windir_("windir", nullptr) {
    machine_.AddAll(PackageFiles(kInstall));
    machine_.AddFile(kShortcut);
    machine_.AddDirectory("C:\\Out");
    machine_.AddAll(row.behind);
    MakeLink(machine_, row.link, row.target, users);
  }

  const MachineFolder& Machine() const { return machine_; }
  std::set<std::string> Outside() const { return Snapshot(machine_.HostPath("C:\\Out")); }

 private:
  MachineFolder machine_;
  ScopedEnv profile_;
  ScopedEnv windir_;
};

TEST(LinkSafety, UsersLinksAreNeverGoneThrough) {
  for (const LinkCase& row : kLinkCases) {
    SCOPED_TRACE(row.name);
    LinkedMachine machine(row, true);
    const std::set<std::string> outside = machine.Outside();
    ASSERT_FALSE(outside.empty());
    RunOver(kInstall);
    EXPECT_EQ(machine.Outside(), outside);
    for (const std::string& gone : row.goneEither)
      EXPECT_FALSE(machine.Machine().Exists(gone)) << gone;
  }
}

TEST(LinkSafety, AdministratorsLinksAreFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "an administrator's link is one that root owns";
  for (const LinkCase& row : kLinkCases) {
    SCOPED_TRACE(row.name);
    LinkedMachine machine(row, false);
    RunOver(kInstall);
    for (const std::string& gone : row.goneEither)
      EXPECT_FALSE(machine.Machine().Exists(gone)) << gone;
    for (const std::string& gone : row.behind) EXPECT_FALSE(machine.Machine().Exists(gone)) << gone;
  }
}

// A row whose own target is a link removes the link, whoever owns it, and
// never what it leads to.
TEST(LinkSafety, ARowsOwnTargetLinkGoesItself) {
  for (const bool users : {true, false}) {
    SCOPED_TRACE(users ? "a user's link" : "an administrator's link");
    const LinkCase row = {"marlith.exe",
                          "C:\\Apps\\Marlith\\marlith.exe",
                          "/Out/marlith.exe",
                          {"C:\\Out\\marlith.exe"},
                          {}};
    LinkedMachine machine(row, users);
    RunOver(kInstall);
    EXPECT_TRUE(machine.Machine().Exists("C:\\Out\\marlith.exe"));
    EXPECT_EQ(fs::symlink_status(machine.Machine().HostPath(row.link)).type(),
              fs::file_type::not_found);
    EXPECT_FALSE(machine.Machine().Exists(kInstall));
  }
}

// data and a user's link to C:\Out\data, made side by side in the install
// directory; Swap exchanges their names in one step.
class SwappableData {
 public:
  SwappableData() : profile_("USERPROFILE", kProfile) {
    machine_.AddAll(PackageFiles(kInstall));
    for (const std::string& path : PackageFiles("C:\\Out")) {
      if (path.find("\\data\\") != std::string::npos) machine_.AddFile(path);
    }
    MakeLink(machine_, "C:\\Apps\\Marlith\\data.link", "/Out/data", true);
    outside_ = Snapshot(machine_.HostPath("C:\\Out"));
  }

  // Exchanges the names data and data.link; false when one is gone.
  bool Swap() const {
    const std::string dir = machine_.HostPath(kInstall);
    return renameat2(AT_FDCWD, (dir + "/data").c_str(), AT_FDCWD, (dir + "/data.link").c_str(),
                     RENAME_EXCHANGE) == 0;
  }

  bool OutsideUnchanged() const { return Snapshot(machine_.HostPath("C:\\Out")) == outside_; }

 private:
  MachineFolder machine_;
  ScopedEnv profile_;
  std::set<std::string> outside_;
};

struct SwapAt {
  const SwappableData* machine;
  unsigned callsLeft;  // the swap comes right after this many more file calls
  unsigned calls = 0;
};

void SwapAfterCalls(void* state, const char*, const char*) {
  SwapAt& swap = *static_cast<SwapAt*>(state);
  ++swap.calls;
  if (swap.callsLeft != 0 && --swap.callsLeft == 0) swap.machine->Swap();
}

// The swap staged between every two file calls of a run, both ways: data
// becomes the link, or the link that was there becomes data again.
TEST(LinkSafety, AFolderSwappedForALinkBetweenAnyTwoCallsLeadsNowhere) {
  unsigned callsInARun = 0;
  {
    SwappableData machine;
    SwapAt count{&machine, 0};
    SetFileCallObserver(SwapAfterCalls, &count);
    RunOver(kInstall);
    SetFileCallObserver(nullptr, nullptr);
    callsInARun = count.calls;
  }
  ASSERT_GT(callsInARun, 53u);
  for (const bool startSwapped : {false, true}) {
    for (unsigned after = 1; after <= callsInARun; ++after) {
      SCOPED_TRACE((startSwapped ? "back to data after call " : "to the link after call ") +
                   std::to_string(after));
      SwappableData machine;
      if (startSwapped) {
        ASSERT_TRUE(machine.Swap());
      }
      SwapAt swap{&machine, after};
      SetFileCallObserver(SwapAfterCalls, &swap);
      RunOver(kInstall);
      SetFileCallObserver(nullptr, nullptr);
      ASSERT_TRUE(machine.OutsideUnchanged());
    }
  }
}

// Another process swaps data and the link as fast as it can, all through
// 200 runs: no run ever removes a file behind the link.
TEST(LinkSafety, AFolderSwappedByAnotherProcessLeadsNowhere) {
  for (int run = 0; run < 200; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    SwappableData machine;
    const pid_t swapper = fork();
    ASSERT_GE(swapper, 0);
    if (swapper == 0) {
      for (;;) machine.Swap();
    }
    RunOver(kInstall);
    kill(swapper, SIGKILL);
    waitpid(swapper, nullptr, 0);
    ASSERT_TRUE(machine.OutsideUnchanged());
  }
}

struct CallRecord {
  std::vector<std::string> paths;
};

// The paths the calls are given, not the ones they answer.
void RecordPath(void* state, const char* call, const char* path) {
  if (std::string(call) != "GetFinalPathNameByHandleA") {
    static_cast<CallRecord*>(state)->paths.push_back(path);
  }
}

// A tail of separators alone would make \\doc\README.HTM, a server's share:
// no file call ever sees a path that starts with two separators. An
// install on a share still has its paths made.
TEST(LinkSafety, ATailOfSeparatorsNamesNoServer) {
  MachineFolder machine;
  for (const char* tail : {"\\", "/", "\\\\", "/\\", "\\\\\\"}) {
    SCOPED_TRACE(tail);
    CallRecord record;
    SetFileCallObserver(RecordPath, &record);
    RunOver(tail);
    SetFileCallObserver(nullptr, nullptr);
    for (const std::string& path : record.paths) {
      const bool twoSeparators = path.size() >= 2 && (path[0] == '\\' || path[0] == '/') &&
                                 (path[1] == '\\' || path[1] == '/');
      EXPECT_FALSE(twoSeparators) << path;
    }
  }
  CallRecord share;
  SetFileCallObserver(RecordPath, &share);
  RunOver("\\\\server\\share\\Marlith");
  SetFileCallObserver(nullptr, nullptr);
  EXPECT_NE(std::find(share.paths.begin(), share.paths.end(),
                      "\\\\server\\share\\Marlith\\doc\\README.HTM"),
            share.paths.end());
}

}  // namespace
