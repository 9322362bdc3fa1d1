// MoveFileA on a machine folder: renames as Windows refuses them while
// handles are open on the entry or below a folder.
#include <gtest/gtest.h>

#include <string>

#include "machine_folder.h"
#include "win32.h"

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

struct MoveCase {
  const char* name;
  const char* held;  // a path held open while the move is tried, or null
  DWORD heldAccess;
  DWORD heldShare;
  const char* from;
  const char* to;
  DWORD error;  // ERROR_SUCCESS when the move must be made
};

// Windows: a directory with an open handle anywhere below it can't be
// renamed (ERROR_ACCESS_DENIED; the handle may ask for attributes only); the
// rename's own open for DELETE takes part in sharing ([MS-FSA] 2.1.5.1.2.2),
// so a handle on the entry with data access and no FILE_SHARE_DELETE refuses
// it (ERROR_SHARING_VIOLATION); "MoveFileA": the new name must not exist
// (ERROR_ALREADY_EXISTS), a directory stays on its volume (ERROR_NOT_SAME_DEVICE).
TEST(FileMovesTest, RefusedAsWindowsRefusesThem) {
  const MoveCase cases[] = {
      {"a file", nullptr, 0, 0, "C:\\Apps\\a.txt", "C:\\Apps\\b.txt", ERROR_SUCCESS},
      {"a folder", nullptr, 0, 0, "C:\\Apps\\data", "C:\\Apps\\data2", ERROR_SUCCESS},
      {"a handle below it", "C:\\Apps\\data\\sub\\x.txt", FILE_READ_ATTRIBUTES, kShareAll,
       "C:\\Apps\\data", "C:\\Apps\\data2", ERROR_ACCESS_DENIED},
      {"a folder's handle below it", "C:\\Apps\\data\\sub", FILE_READ_ATTRIBUTES, kShareAll,
       "C:\\Apps", "C:\\Apps2", ERROR_ACCESS_DENIED},
      {"a handle beside it", "C:\\Apps\\a.txt", GENERIC_READ, 0, "C:\\Apps\\data",
       "C:\\Apps\\data2", ERROR_SUCCESS},
      {"its own handle for attributes", "C:\\Apps\\data", FILE_READ_ATTRIBUTES, 0, "C:\\Apps\\data",
       "C:\\Apps\\data2", ERROR_SUCCESS},
      {"its own handle reading, not sharing deletion", "C:\\Apps\\data", GENERIC_READ,
       FILE_SHARE_READ, "C:\\Apps\\data", "C:\\Apps\\data2", ERROR_SHARING_VIOLATION},
      {"a held file", "C:\\Apps\\a.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
       "C:\\Apps\\a.txt", "C:\\Apps\\b.txt", ERROR_SHARING_VIOLATION},
      {"a held file that shares deletion", "C:\\Apps\\a.txt", GENERIC_READ, kShareAll,
       "C:\\Apps\\a.txt", "C:\\Apps\\b.txt", ERROR_SUCCESS},
      {"onto an existing name", nullptr, 0, 0, "C:\\Apps\\a.txt", "C:\\Apps\\data",
       ERROR_ALREADY_EXISTS},
      {"to another drive", nullptr, 0, 0, "C:\\Apps\\data", "D:\\data", ERROR_NOT_SAME_DEVICE},
      {"missing", nullptr, 0, 0, "C:\\Apps\\gone", "C:\\Apps\\b", ERROR_FILE_NOT_FOUND},
      {"into a missing folder", nullptr, 0, 0, "C:\\Apps\\a.txt", "C:\\gone\\b.txt",
       ERROR_PATH_NOT_FOUND},
  };
  for (const MoveCase& row : cases) {
    SCOPED_TRACE(row.name);
    MachineFolder machine;
    machine.AddAll({"C:\\Apps\\a.txt", "C:\\Apps\\data\\sub\\x.txt", "D:\\"});
    HANDLE held = INVALID_HANDLE_VALUE;
    if (row.held != nullptr) {
      held = CreateFileA(row.held, row.heldAccess, row.heldShare, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
      ASSERT_NE(held, INVALID_HANDLE_VALUE);
    }
    const bool existed = machine.Exists(row.from);
    SetLastError(0);
    EXPECT_EQ(MoveFileA(row.from, row.to), row.error == ERROR_SUCCESS);
    if (row.error != ERROR_SUCCESS) {
      EXPECT_EQ(GetLastError(), row.error);
    }
    EXPECT_EQ(machine.Exists(row.from), existed && row.error != ERROR_SUCCESS);
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
  }
}

// Once the handle below it closes, the folder can be renamed.
TEST(FileMovesTest, TheLastHandleBelowLetsTheFolderGo) {
  MachineFolder machine;
  machine.AddFile("C:\\Apps\\data\\x.txt");
  const HANDLE held = CreateFileA("C:\\Apps\\data\\x.txt", FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(MoveFileA("C:\\Apps", "C:\\Other"));
  CloseHandle(held);
  EXPECT_TRUE(MoveFileA("C:\\Apps", "C:\\Other"));
  EXPECT_TRUE(machine.Exists("C:\\Other\\data\\x.txt"));
}

}  // namespace
