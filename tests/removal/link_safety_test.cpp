// Whole runs of the removal over machine folders: no link on the way is gone
// through, whoever owns it; a row's own link goes itself; a folder swapped by
// another process never leads a row to a decoy. (Swaps staged before each
// call are in walk_calls_test.cpp; tails, in tests/hostile.)
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "folder_snapshot.h"
#include "link_fixtures.h"
#include "machine_folder.h"
#include "removal_run.h"
#include "run_context.h"
#include "scoped_env.h"

namespace fs = std::filesystem;

namespace {

const char kInstall[] = "C:\\Apps\\Marlith";
const char kProfile[] = "C:\\Users\\u1";
const char kShortcut[] = "C:\\Users\\u1\\Desktop\\marlith.lnk";

void RunOver(const char* tail) {
  const RunContext context = BuildRunContext(tail);
  RunRemoval(context, ProgressSink{nullptr, [](void*, int) {}, [](void*) {}});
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
  std::set<std::string> Outside() const { return FolderPaths(machine_.HostPath("C:\\Out")); }

 private:
  MachineFolder machine_;
  ScopedEnv profile_;
  ScopedEnv windir_;
};

// A link on the way stops the row whoever owns it: a folder an elevated
// installer made stays an administrator's when a user who may write it turns
// it into a link, so the owner says nothing about who chose the target.
TEST(LinkSafety, LinksOnTheWayAreNeverGoneThroughWhoeverOwnsThem) {
  for (const bool users : {true, false}) {
    for (const LinkCase& row : kLinkCases) {
      SCOPED_TRACE(std::string(users ? "a user's link at " : "an administrator's link at ") +
                   row.name);
      LinkedMachine machine(row, users);
      const std::set<std::string> outside = machine.Outside();
      ASSERT_FALSE(outside.empty());
      RunOver(kInstall);
      EXPECT_EQ(machine.Outside(), outside);
      for (const std::string& gone : row.goneEither)
        EXPECT_FALSE(machine.Machine().Exists(gone)) << gone;
    }
  }
}

// On a share as on a drive: a link on the way (here to a folder of the same
// share, whose files bear the rows' names) stops the rows below it.
TEST(LinkSafety, LinksOnTheWayOnAShareAreNeverGoneThrough) {
  const std::string install = "\\\\server\\share\\Marlith";
  MachineFolder machine;
  machine.AddAll(PackageFiles(install));
  machine.AddFile("\\\\server\\share\\Out\\data\\pic01.rgb");
  MakeLink(machine, install + "\\data", "/Out/data", true);
  RunOver(install.c_str());
  EXPECT_TRUE(machine.Exists("\\\\server\\share\\Out\\data\\pic01.rgb"));
  // The data row's own target is the link, which goes itself; then the rest.
  EXPECT_FALSE(machine.Exists(install));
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

// Another process swaps data and the link as fast as it can, all through
// 200 runs: no run ever removes a file behind the link.
TEST(LinkSafety, AFolderSwappedByAnotherProcessLeadsNowhere) {
  for (int run = 0; run < 200; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const ScopedEnv profile("USERPROFILE", kProfile);
    SwappableData machine(true);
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

}  // namespace
