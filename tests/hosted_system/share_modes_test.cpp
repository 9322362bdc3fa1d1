// Share modes among the stand-in's handles, and deletion through a handle,
// which takes effect when the file's last handle closes and can be taken
// back until then.
#include "files/share_modes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "machine_folder.h"
#include "win32.h"

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

struct ShareCase {
  const char* name;
  DWORD heldAccess;
  DWORD heldShare;
  DWORD access;
  DWORD share;
  bool shares;  // the second open is made
};

// [MS-FSA] 2.1.5.1.2.2 (the sharing check; opens without FILE_READ_DATA,
// FILE_WRITE_DATA, FILE_APPEND_DATA, FILE_EXECUTE or DELETE take no part) and
// "Creating and Opening Files" (the table of the second open's share modes).
TEST(ShareModesTest, SharingCheckAsMsFsa) {
  const ShareCase cases[] = {
      {"read beside read shared", GENERIC_READ, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ,
       true},
      {"read beside read not shared", GENERIC_READ, 0, GENERIC_READ, kShareAll, false},
      {"the second must share what the first holds", GENERIC_READ, kShareAll, GENERIC_READ,
       FILE_SHARE_WRITE, false},
      {"write beside read shared for reading only", GENERIC_READ, FILE_SHARE_READ, GENERIC_WRITE,
       kShareAll, false},
      {"append is writing", FILE_READ_DATA, FILE_SHARE_READ, FILE_APPEND_DATA, kShareAll, false},
      {"execute is reading", FILE_EXECUTE, FILE_SHARE_WRITE, FILE_READ_DATA, kShareAll, false},
      {"delete beside a read without delete sharing", GENERIC_READ, FILE_SHARE_READ, DELETE,
       kShareAll, false},
      {"delete beside a read that shares deletion", GENERIC_READ,
       FILE_SHARE_READ | FILE_SHARE_DELETE, DELETE, kShareAll, true},
      {"a read beside a delete the read does not share", DELETE, kShareAll, GENERIC_READ,
       FILE_SHARE_READ, false},
      {"attributes only never conflict", FILE_READ_ATTRIBUTES, 0, GENERIC_READ, 0, true},
      {"nor beside any open", GENERIC_ALL, 0, FILE_READ_ATTRIBUTES | READ_CONTROL, 0, true},
      {"generic all is every right", GENERIC_ALL, FILE_SHARE_READ | FILE_SHARE_WRITE, DELETE,
       kShareAll, false},
  };
  for (const ShareCase& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(SharesWith(row.access, row.share, row.heldAccess, row.heldShare), row.shares);
  }
}

HANDLE Open(const char* path, DWORD access, DWORD share) {
  return CreateFileA(path, access, share, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                     nullptr);
}

BOOL MarkForDeletion(HANDLE handle, bool pending) {
  FILE_DISPOSITION_INFO disposition = {pending ? TRUE : FALSE};
  return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
}

struct HeldCase {
  const char* name;
  DWORD heldAccess;
  DWORD heldShare;
  DWORD error;  // of DeleteFileA and of an open for deletion beside the held one
  bool readOnly = false;
};

// Windows: DeleteFileA of a file another handle holds without sharing its
// deletion fails with ERROR_SHARING_VIOLATION (32); "DeleteFileA": "the
// function fails if an application attempts to delete a file that has other
// handles open for normal I/O", unless they share deletion.
TEST(ShareModesTest, HeldFilesRefuseDeletion) {
  const HeldCase cases[] = {
      {"held for reading", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
       ERROR_SHARING_VIOLATION},
      {"held for writing", GENERIC_WRITE, FILE_SHARE_READ, ERROR_SHARING_VIOLATION},
      {"held sharing deletion", GENERIC_READ, kShareAll, ERROR_SUCCESS},
      {"held for its attributes", FILE_READ_ATTRIBUTES, 0, ERROR_SUCCESS},
      // DeleteFileA's open fails its sharing check before the read-only attribute is asked.
      {"read-only and held", GENERIC_READ, FILE_SHARE_READ, ERROR_SHARING_VIOLATION, true},
  };
  for (const HeldCase& row : cases) {
    SCOPED_TRACE(row.name);
    MachineFolder machine;
    machine.AddFile("C:\\Apps\\file.txt");
    if (row.readOnly) {
      ASSERT_EQ(chmod(machine.HostPath("C:\\Apps\\file.txt").c_str(), 0444), 0);
    }
    const HANDLE held = Open("C:\\Apps\\file.txt", row.heldAccess, row.heldShare);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const HANDLE deleting = Open("C:\\Apps\\file.txt", DELETE, kShareAll);
    EXPECT_EQ(deleting == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS, row.error);
    if (deleting != INVALID_HANDLE_VALUE) CloseHandle(deleting);
    SetLastError(0);
    EXPECT_EQ(DeleteFileA("C:\\Apps\\file.txt"), row.error == ERROR_SUCCESS);
    EXPECT_EQ(machine.Exists("C:\\Apps\\file.txt"), row.error != ERROR_SUCCESS);
    if (row.error != ERROR_SUCCESS) {
      EXPECT_EQ(GetLastError(), row.error);
    }
    CloseHandle(held);
  }
}

// FileDispositionInfo: "the file is deleted when all handles to it are
// closed", and DeleteFile FALSE takes the mark back; a file whose deletion
// is pending can't be opened (STATUS_DELETE_PENDING, ERROR_ACCESS_DENIED).
TEST(ShareModesTest, DeletionByHandleWaitsForTheLastClose) {
  MachineFolder machine;
  machine.AddFile("C:\\Apps\\file.txt");
  const HANDLE first = Open("C:\\Apps\\file.txt", DELETE, kShareAll);
  const HANDLE second = Open("C:\\Apps\\file.txt", FILE_READ_ATTRIBUTES, kShareAll);
  ASSERT_NE(first, INVALID_HANDLE_VALUE);
  ASSERT_NE(second, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(MarkForDeletion(first, true));
  EXPECT_TRUE(machine.Exists("C:\\Apps\\file.txt"));
  EXPECT_EQ(Open("C:\\Apps\\file.txt", FILE_READ_ATTRIBUTES, kShareAll), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(DeleteFileA("C:\\Apps\\file.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(first);
  EXPECT_TRUE(machine.Exists("C:\\Apps\\file.txt"));
  CloseHandle(second);
  EXPECT_FALSE(machine.Exists("C:\\Apps\\file.txt"));
}

TEST(ShareModesTest, PendingDeletionCanBeTakenBack) {
  MachineFolder machine;
  machine.AddFile("C:\\Apps\\file.txt");
  const HANDLE handle = Open("C:\\Apps\\file.txt", DELETE, kShareAll);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(MarkForDeletion(handle, true));
  ASSERT_TRUE(MarkForDeletion(handle, false));
  CloseHandle(handle);
  EXPECT_TRUE(machine.Exists("C:\\Apps\\file.txt"));
}

struct MarkCase {
  const char* name;
  const char* path;
  DWORD access;
  DWORD error;
};

// Windows refuses the mark itself: without DELETE access
// (ERROR_ACCESS_DENIED), on a directory that is not empty
// (STATUS_DIRECTORY_NOT_EMPTY, ERROR_DIR_NOT_EMPTY).
TEST(ShareModesTest, MarksWindowsRefuses) {
  const MarkCase cases[] = {
      {"no delete access", "C:\\Apps\\file.txt", FILE_READ_ATTRIBUTES, ERROR_ACCESS_DENIED},
      {"a directory with entries", "C:\\Apps", DELETE, ERROR_DIR_NOT_EMPTY},
      {"an empty directory", "C:\\Apps\\empty", DELETE, ERROR_SUCCESS},
  };
  for (const MarkCase& row : cases) {
    SCOPED_TRACE(row.name);
    MachineFolder machine;
    machine.AddAll({"C:\\Apps\\file.txt", "C:\\Apps\\empty\\"});
    const HANDLE handle = Open(row.path, row.access, kShareAll);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    SetLastError(0);
    EXPECT_EQ(MarkForDeletion(handle, true), row.error == ERROR_SUCCESS);
    if (row.error != ERROR_SUCCESS) {
      EXPECT_EQ(GetLastError(), row.error);
    }
    CloseHandle(handle);
    EXPECT_EQ(machine.Exists(row.path), row.error != ERROR_SUCCESS);
  }
}

// A folder with an open handle below it keeps that entry until the handle
// closes, so it can't be removed, even when the entry's deletion is pending.
TEST(ShareModesTest, AFolderWithAnOpenHandleBelowItStays) {
  MachineFolder machine;
  machine.AddFile("C:\\Apps\\doc\\file.txt");
  const HANDLE child = Open("C:\\Apps\\doc\\file.txt", DELETE, kShareAll);
  ASSERT_NE(child, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(MarkForDeletion(child, true));
  EXPECT_FALSE(RemoveDirectoryA("C:\\Apps\\doc"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
  CloseHandle(child);
  EXPECT_TRUE(RemoveDirectoryA("C:\\Apps\\doc"));
}

}  // namespace
