// The removal run in-process over tails that Windows resolves with names it
// keeps on the way, in another case, in the long path form, through the
// device namespace or on a share, and tails of separators alone: the rows
// remove the package as the deleting calls would, and no file call names a
// server. (The whole program on hostile tails: hostile_tails_test.cpp.)
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "files/file_call_observer.h"
#include "machine_folder.h"
#include "removal_run.h"
#include "run_context.h"

namespace {

void RunOver(const char* tail) {
  const RunContext context = BuildRunContext(tail);
  RunRemoval(context, ProgressSink{nullptr, [](void*, int) {}, [](void*) {}});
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

// Two separators but the walk's own "\\?\X:" make a server's name.
bool NamesAServer(const std::string& path) {
  const auto separator = [&path](size_t i) {
    return path.size() > i && (path[i] == '\\' || path[i] == '/');
  };
  const bool longForm = path.size() >= 6 && path.compare(0, 4, "\\\\?\\") == 0 && path[5] == ':';
  return separator(0) && separator(1) && !longForm;
}

// A tail of separators alone would make \\doc\README.HTM, a server's share:
// no file call ever sees a path that names a server. An install on a share
// still has its paths made.
TEST(LinkSafety, ATailOfSeparatorsNamesNoServer) {
  MachineFolder machine;
  for (const char* tail : {"\\", "/", "\\\\", "/\\", "\\\\\\"}) {
    SCOPED_TRACE(tail);
    CallRecord record;
    SetFileCallObserver(RecordPath, &record);
    RunOver(tail);
    SetFileCallObserver(nullptr, nullptr);
    for (const std::string& path : record.paths) EXPECT_FALSE(NamesAServer(path)) << path;
  }
  CallRecord share;
  SetFileCallObserver(RecordPath, &share);
  RunOver("\\\\server\\share\\Marlith");
  SetFileCallObserver(nullptr, nullptr);
  EXPECT_NE(std::find(share.paths.begin(), share.paths.end(),
                      "\\\\server\\share\\Marlith\\doc\\README.HTM"),
            share.paths.end());
}

// Tails that Windows resolves with names it keeps on the way (trailing
// periods, kept by every name but the last), in another case, in the long
// path form, through the device namespace or on a share (the machine's
// unc/server/share, its root a step of three names): the rows remove the
// package as the deleting calls would. The
// install directory's own row names the folder Windows makes of it, which for
// a name with trailing periods is another.
TEST(LinkSafety, TailsResolveAsWindowsResolvesThem) {
  struct {
    const char* tail;
    const char* folder;  // where the package is
    bool folderGoes;
  } const cases[] = {
      {"C:\\Apps\\a..", "C:\\Apps\\a..", false},
      {"C:\\Apps\\...", "C:\\Apps\\...", false},
      {"c:\\APPS\\marlith", "C:\\Apps\\Marlith", true},
      {"C:\\Apps\\Marlith\\", "C:\\Apps\\Marlith", true},
      {"\\\\?\\C:\\Apps\\Marlith", "C:\\Apps\\Marlith", true},
      {"C:\\Apps\\.\\x\\..\\Marlith", "C:\\Apps\\Marlith", true},
      {"\\\\.\\C:\\Apps\\x\\..\\Marlith", "C:\\Apps\\Marlith", true},
      {"\\\\server\\share\\Apps\\Marlith", "\\\\server\\share\\Apps\\Marlith", true},
      {"//SERVER/Share/apps/marlith/", "\\\\server\\share\\Apps\\Marlith", true},
      {"\\\\?\\UNC\\server\\share\\Apps\\Marlith", "\\\\server\\share\\Apps\\Marlith", true},
      {"\\\\.\\UNC\\server\\share\\Apps\\Marlith", "\\\\server\\share\\Apps\\Marlith", true},
      {"\\\\server\\share\\Marlith", "\\\\server\\share\\Marlith", true},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.tail);
    MachineFolder machine;
    machine.AddAll(PackageFiles(row.folder));
    RunOver(row.tail);
    for (const std::string& file : PackageFiles(row.folder))
      EXPECT_FALSE(machine.Exists(file)) << file;
    EXPECT_EQ(machine.Exists(row.folder), !row.folderGoes);
  }
}

}  // namespace
