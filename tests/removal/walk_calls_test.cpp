// The walk driven through its call table over real machine folders: links on
// the way whoever owns them, swaps staged before every call, every call
// failing, real paths that don't lead on, the kind a row asks for, the run's
// memory of directories and its bound.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "folder_snapshot.h"
#include "link_fixtures.h"
#include "link_safe_removal.h"
#include "machine_folder.h"
#include "removal_run.h"
#include "run_context.h"
#include "scoped_env.h"
#include "staged_walk_calls.h"

namespace fs = std::filesystem;

namespace {

const char kInstall[] = "C:\\Apps\\Marlith";
const char kVolume[] = "\\Device\\HarddiskVolume3";

struct Row {
  std::string path;
  bool directory;
};

// Runs rows through one run's walk with the staged calls.
void WalkRows(WalkStage& stage, const std::vector<Row>& rows, CharNextFunction next = CharNextA) {
  ScopedWalkStage staged(stage);
  auto run = std::make_unique<LinkSafeRun>();
  run->calls = StagedWalkCalls(next);
  run->next = run->verified;
  for (const Row& row : rows) RemoveWithoutLinks(*run, row.path.c_str(), row.directory);
}

// The handles the walk opened are all let go, and no call was given another.
void ExpectHandlesKept(const WalkStage& stage) {
  EXPECT_TRUE(stage.open.empty());
  EXPECT_FALSE(stage.foreignHandle);
}

// Rows of data, of the install directory after them (which reuse what the
// walk verified) and data itself.
const std::vector<Row> kDataRows = {
    {"C:\\Apps\\Marlith\\data\\snd09.wav", false},
    {"C:\\Apps\\Marlith\\data\\pic01.rgb", false},
    {"C:\\Apps\\Marlith\\marlith.exe", false},
    {"C:\\Apps\\Marlith\\data\\pic02.rgb", false},
    {"C:\\Apps\\Marlith\\data", true},
};

// A swap staged right before each call of the walk, both ways (data becomes
// the link, or the link that was there becomes data again), for a user's link
// and for one an administrator owns: nothing behind the link ever goes.
TEST(WalkCalls, AFolderSwappedForALinkBeforeAnyCallLeadsNowhere) {
  unsigned callsInTheWalk = 0;
  {
    SwappableData machine(true);
    WalkStage stage;
    WalkRows(stage, kDataRows);
    callsInTheWalk = stage.calls;
    EXPECT_FALSE(machine.Machine().Exists("C:\\Apps\\Marlith\\data\\pic01.rgb"));
  }
  ASSERT_GT(callsInTheWalk, kDataRows.size() * 3);
  for (const bool usersLink : {true, false}) {
    for (const bool startSwapped : {false, true}) {
      for (unsigned before = 1; before <= callsInTheWalk + 1; ++before) {
        SCOPED_TRACE(std::string(usersLink ? "a user's link, " : "an administrator's link, ") +
                     (startSwapped ? "back to data before call " : "to the link before call ") +
                     std::to_string(before));
        SwappableData machine(usersLink);
        if (startSwapped) machine.Swap();
        WalkStage stage;
        stage.actAt = before;
        stage.act = [&machine] { machine.Swap(); };
        WalkRows(stage, kDataRows);
        ASSERT_TRUE(machine.OutsideUnchanged());
        ExpectHandlesKept(stage);
      }
    }
  }
}

// The package with a user's link at data, a File row whose target is an empty
// directory and a Directory row whose target is a file; each call of the walk
// fails in turn. Nothing but what the rows name goes, never what they don't
// name as what they are, and no handle is lost or made up.
TEST(WalkCalls, AnyCallFailingRemovesNothingElse) {
  const std::vector<Row> rows = {
      {"C:\\Apps\\Marlith\\doc\\README.HTM", false}, {"C:\\Apps\\Marlith\\doc", true},
      {"C:\\Apps\\Marlith\\data\\pic01.rgb", false}, {"C:\\Apps\\Marlith\\empty", false},
      {"C:\\Apps\\Marlith\\marlun.exe", true},       {"C:\\Apps\\Marlith\\marlith.exe", false},
  };
  const std::set<std::string> mayGo = {"Apps/Marlith/doc/README.HTM", "Apps/Marlith/doc/",
                                       "Apps/Marlith/marlith.exe"};
  auto build = [](MachineFolder& machine) {
    machine.AddAll({"C:\\Apps\\Marlith\\doc\\README.HTM", "C:\\Apps\\Marlith\\marlith.exe",
                    "C:\\Apps\\Marlith\\marlun.exe", "C:\\Apps\\Marlith\\empty\\",
                    "C:\\Out\\data\\pic01.rgb"});
    MakeLink(machine, "C:\\Apps\\Marlith\\data", "/Out/data", true);
  };
  unsigned callsInTheWalk = 0;
  {
    MachineFolder machine;
    build(machine);
    WalkStage stage;
    WalkRows(stage, rows);
    callsInTheWalk = stage.calls;
    for (const std::string& gone : mayGo)
      EXPECT_FALSE(fs::exists(machine.Root() + "/drive_c/" + gone));
  }
  for (unsigned failing = 1; failing <= callsInTheWalk; ++failing) {
    SCOPED_TRACE("call " + std::to_string(failing) + " fails");
    MachineFolder machine;
    build(machine);
    const std::set<std::string> before = FolderPaths(machine.HostPath("C:\\"));
    WalkStage stage;
    stage.failAt = failing;
    WalkRows(stage, rows);
    const std::set<std::string> after = FolderPaths(machine.HostPath("C:\\"));
    for (const std::string& entry : before) {
      if (after.count(entry) == 0) {
        EXPECT_EQ(mayGo.count(entry), 1u) << entry;
      }
    }
    ExpectHandlesKept(stage);
  }
}

// What a row removes by its kind and its target's, a link removed as itself.
TEST(WalkCalls, RemovesTheKindTheRowNames) {
  struct {
    const char* name;
    bool directory;
    const char* target;  // made as a file, a directory ("\" at the end) or a link ("->")
    bool goes;
  } const cases[] = {
      {"a file", false, "C:\\Apps\\x", true},
      {"an empty directory", true, "C:\\Apps\\x\\", true},
      {"a file for a directory row", true, "C:\\Apps\\x", false},
      {"an empty directory for a file row", false, "C:\\Apps\\x\\", false},
      {"a directory with a file", true, "C:\\Apps\\x\\f", false},
      {"a link to a file for a file row", false, "-> /Out/file", true},
      {"a link to a directory for a directory row", true, "-> /Out/dir", true},
      {"a link to a directory for a file row", false, "-> /Out/dir", false},
      {"a link to a file for a directory row", true, "-> /Out/file", false},
      {"a link to nothing for a file row", false, "-> /Out/gone", true},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    MachineFolder machine;
    machine.AddAll({"C:\\Out\\file", "C:\\Out\\dir\\f"});
    const std::string target = row.target;
    if (target.compare(0, 3, "-> ") == 0) {
      MakeLink(machine, "C:\\Apps\\x", target.substr(3), true);
    } else {
      machine.AddAll({target});
    }
    const std::set<std::string> outside = FolderPaths(machine.HostPath("C:\\Out"));
    WalkStage stage;
    WalkRows(stage, {{"C:\\Apps\\x", row.directory}});
    EXPECT_EQ(
        fs::symlink_status(machine.HostPath("C:\\Apps\\x")).type() == fs::file_type::not_found,
        row.goes);
    EXPECT_EQ(FolderPaths(machine.HostPath("C:\\Out")), outside);
    ExpectHandlesKept(stage);
  }
}

// A step or target whose real path is not a direct child of the step before
// stops the row: a real path elsewhere, of another case, a grandchild, or on
// another volume (a volume mounted in a folder). The real path is compared
// exactly as the handle tells it.
TEST(WalkCalls, ARealPathThatIsNoDirectChildStopsTheRow) {
  const std::string install = std::string(kVolume) + "\\Apps\\Marlith";
  struct {
    const char* name;
    std::string real;     // as the stand-in answers it
    std::string instead;  // as the staged call answers it
  } const cases[] = {
      {"the install directory elsewhere", install, std::string(kVolume) + "\\Other\\Marlith"},
      {"the install directory in another case", install, std::string(kVolume) + "\\Apps\\marlith"},
      {"data a grandchild", install + "\\data", install + "\\x\\data"},
      {"data on another volume", install + "\\data", "\\Device\\HarddiskVolume9\\data"},
      {"data the install directory itself", install + "\\data", install},
      {"the target elsewhere", install + "\\data\\pic01.rgb", std::string(kVolume) + "\\pic01.rgb"},
      {"the target in another case", install + "\\data\\pic01.rgb", install + "\\DATA\\pic01.rgb"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    MachineFolder machine;
    machine.AddFile("C:\\Apps\\Marlith\\data\\pic01.rgb");
    WalkStage stage;
    stage.realPaths[row.real] = row.instead;
    WalkRows(stage, {{"C:\\Apps\\Marlith\\data\\pic01.rgb", false}});
    EXPECT_TRUE(machine.Exists("C:\\Apps\\Marlith\\data\\pic01.rgb"));
    ExpectHandlesKept(stage);
  }
}

// A real path that can't be read, failing or too long for the buffer, is
// never taken from what the buffer held before: here the row before's
// target, a direct child of the same directory, while the handle is a decoy
// reached through a link swapped in for data.
TEST(WalkCalls, ARealPathNotReadIsNeverTheOneBefore) {
  const std::vector<Row> rows = {{"C:\\Apps\\Marlith\\data\\pic02.rgb", false},
                                 {"C:\\Apps\\Marlith\\data\\pic01.rgb", false}};
  for (const bool fails : {true, false}) {
    SCOPED_TRACE(fails ? "the call fails" : "the real path is too long");
    SwappableData machine(true);
    unsigned open = 0;
    {
      WalkStage dry;
      SwappableData other(true);
      WalkRows(dry, rows);
      const auto found = std::find(dry.log.begin(), dry.log.end(),
                                   "CreateFileA \\\\?\\C:\\Apps\\Marlith\\data\\pic01.rgb");
      ASSERT_NE(found, dry.log.end());
      open = static_cast<unsigned>(found - dry.log.begin()) + 1;
    }
    WalkStage stage;
    stage.actAt = open;
    stage.act = [&machine] { machine.Swap(); };
    if (fails) {
      stage.failAt = open + 1;
    } else {
      stage.realPaths[std::string(kVolume) + "\\Out\\data\\pic01.rgb"] = std::string(600, 'x');
    }
    WalkRows(stage, rows);
    EXPECT_TRUE(machine.OutsideUnchanged());
    ExpectHandlesKept(stage);
  }
}

// Before Vista there is neither GetFinalPathNameByHandleA nor
// SetFileInformationByHandle: a run without either removes no file.
TEST(WalkCalls, ASystemWithoutTheHandleCallsRemovesNoFile) {
  for (const bool finalPathMissing : {true, false}) {
    SCOPED_TRACE(finalPathMissing ? "no GetFinalPathNameByHandleA"
                                  : "no SetFileInformationByHandle");
    MachineFolder machine;
    machine.AddAll(PackageFiles(kInstall));
    WalkCalls calls = StagedWalkCalls();
    if (finalPathMissing) {
      calls.getFinalPathName = nullptr;
    } else {
      calls.setFileInformation = nullptr;
    }
    WalkStage stage;
    {
      ScopedWalkStage staged(stage);
      RunRemovalWith(BuildRunContext(kInstall),
                     ProgressSink{nullptr, [](void*, int) {}, [](void*) {}}, calls);
    }
    for (const std::string& file : PackageFiles(kInstall))
      EXPECT_TRUE(machine.Exists(file)) << file;
    ExpectHandlesKept(stage);
  }
}

// Each directory is opened once in a run and each row's target once, all by
// their \\?\ paths, and nothing else is opened.
TEST(WalkCalls, OpensEachDirectoryOncePerRun) {
  MachineFolder machine;
  machine.AddAll(PackageFiles(kInstall));
  machine.AddFile("C:\\Users\\u1\\Desktop\\marlith.lnk");
  ScopedEnv profile("USERPROFILE", "C:\\Users\\u1");
  WalkStage stage;
  {
    ScopedWalkStage staged(stage);
    RunRemovalWith(BuildRunContext(kInstall),
                   ProgressSink{nullptr, [](void*, int) {}, [](void*) {}}, StagedWalkCalls());
  }
  std::map<std::string, unsigned> opened;
  for (const std::string& entry : stage.log) {
    if (entry.compare(0, 12, "CreateFileA ") == 0) ++opened[entry.substr(12)];
  }
  std::map<std::string, unsigned> expected;
  for (const char* directory : {"C:\\", "C:\\Apps", "C:\\Users", "C:\\Users\\u1"}) {
    expected[std::string("\\\\?\\") + directory] = 1;
  }
  // The install directory, doc, data and Desktop once as steps and once as targets.
  for (const char* directory : {"C:\\Apps\\Marlith", "C:\\Apps\\Marlith\\doc",
                                "C:\\Apps\\Marlith\\data", "C:\\Users\\u1\\Desktop"}) {
    expected[std::string("\\\\?\\") + directory] = 2;
  }
  --expected["\\\\?\\C:\\Users\\u1\\Desktop"];  // no row removes it
  for (const std::string& file : PackageFiles(kInstall)) expected["\\\\?\\" + file] = 1;
  expected["\\\\?\\C:\\Users\\u1\\Desktop\\marlith.lnk"] = 1;
  // Rows 8 and 42 repeat rows 7 and 6.
  expected["\\\\?\\C:\\Apps\\Marlith\\data\\pic01.rgb"] = 2;
  expected["\\\\?\\C:\\Apps\\Marlith\\data\\snd09.wav"] = 2;
  EXPECT_EQ(opened, expected);
  EXPECT_FALSE(machine.Exists(kInstall));
  EXPECT_FALSE(machine.Exists("C:\\Users\\u1\\Desktop\\marlith.lnk"));
  ExpectHandlesKept(stage);
}

// A run remembers kMaxVerified directories: a package deeper than that is
// refused as a whole, never written past the run's memory; one that fits goes.
TEST(WalkCalls, ARunRemembersABoundedNumberOfDirectories) {
  for (const unsigned depth : {kMaxVerified - 10, kMaxVerified + 10}) {
    SCOPED_TRACE(std::to_string(depth) + " directories deep");
    std::string install = "C:";
    for (unsigned i = 0; i < depth; ++i) install += "\\a";
    MachineFolder machine;
    machine.AddAll(PackageFiles(install));
    WalkStage stage;
    {
      ScopedWalkStage staged(stage);
      RunRemovalWith(BuildRunContext(install.c_str()),
                     ProgressSink{nullptr, [](void*, int) {}, [](void*) {}}, StagedWalkCalls());
    }
    EXPECT_EQ(machine.Exists(install + "\\marlun.exe"), depth > kMaxVerified);
    ExpectHandlesKept(stage);
  }
}

}  // namespace
