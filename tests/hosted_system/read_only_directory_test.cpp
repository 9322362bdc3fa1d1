// Read-only directories: they can't be removed, by path or through a handle,
// while the files in them can still be deleted.
#include "files/read_only_directory.h"

#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <string>

#include "machine_folder.h"
#include "win32.h"

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

void MarkReadOnly(const MachineFolder& machine, const std::string& windowsPath) {
  ASSERT_EQ(setxattr(machine.HostPath(windowsPath).c_str(), kReadOnlyAttributeName, "1", 1, 0), 0);
}

BOOL DeleteThroughHandle(const char* path) {
  const HANDLE handle = CreateFileA(path, DELETE | FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return FALSE;
  FILE_DISPOSITION_INFO disposition = {TRUE};
  const BOOL marked =
      SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
  const DWORD error = GetLastError();
  CloseHandle(handle);
  SetLastError(error);
  return marked;
}

enum class Call { RemoveDirectory, DeleteThroughHandle, DeleteFile };

struct ReadOnlyCase {
  const char* name;
  Call call;
  const char* path;
  DWORD error;  // ERROR_SUCCESS when the entry must go
};

// [MS-FSCC] 2.6 FILE_ATTRIBUTE_READONLY: "For a directory, applications
// cannot delete it, but applications can create and delete files from that
// directory"; [MS-FSA] 2.1.5.15.3: setting the disposition of a read-only
// file or directory fails with STATUS_CANNOT_DELETE (ERROR_ACCESS_DENIED),
// before a directory's entries are looked at.
TEST(ReadOnlyDirectoryTest, StaysWhileItsFilesGo) {
  const ReadOnlyCase cases[] = {
      {"removed by path", Call::RemoveDirectory, "C:\\Apps\\empty", ERROR_ACCESS_DENIED},
      {"removed through a handle", Call::DeleteThroughHandle, "C:\\Apps\\empty",
       ERROR_ACCESS_DENIED},
      {"not empty either", Call::RemoveDirectory, "C:\\Apps\\full", ERROR_ACCESS_DENIED},
      {"a file in it", Call::DeleteFile, "C:\\Apps\\full\\file.txt", ERROR_SUCCESS},
      {"a file in it through a handle", Call::DeleteThroughHandle, "C:\\Apps\\full\\file.txt",
       ERROR_SUCCESS},
      {"a directory in it", Call::RemoveDirectory, "C:\\Apps\\full\\sub", ERROR_SUCCESS},
      {"a directory without the mark", Call::RemoveDirectory, "C:\\Apps\\plain", ERROR_SUCCESS},
  };
  for (const ReadOnlyCase& row : cases) {
    SCOPED_TRACE(row.name);
    MachineFolder machine;
    machine.AddAll({"C:\\Apps\\empty\\", "C:\\Apps\\full\\file.txt", "C:\\Apps\\full\\sub\\",
                    "C:\\Apps\\plain\\"});
    MarkReadOnly(machine, "C:\\Apps\\empty");
    MarkReadOnly(machine, "C:\\Apps\\full");
    SetLastError(0);
    const BOOL done = row.call == Call::RemoveDirectory ? RemoveDirectoryA(row.path)
                      : row.call == Call::DeleteFile    ? DeleteFileA(row.path)
                                                        : DeleteThroughHandle(row.path);
    EXPECT_EQ(done, row.error == ERROR_SUCCESS);
    EXPECT_EQ(machine.Exists(row.path), row.error != ERROR_SUCCESS);
    if (row.error != ERROR_SUCCESS) {
      EXPECT_EQ(GetLastError(), row.error);
    }
  }
}

TEST(ReadOnlyDirectoryTest, HandlesShowTheAttribute) {
  MachineFolder machine;
  machine.AddAll({"C:\\Apps\\empty\\", "C:\\Apps\\plain\\"});
  MarkReadOnly(machine, "C:\\Apps\\empty");
  for (const char* path : {"C:\\Apps\\empty", "C:\\Apps\\plain"}) {
    SCOPED_TRACE(path);
    const HANDLE handle = CreateFileA(path, FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    BY_HANDLE_FILE_INFORMATION info;
    ASSERT_TRUE(GetFileInformationByHandle(handle, &info));
    const DWORD readOnly = path[8] == 'e' ? FILE_ATTRIBUTE_READONLY : 0;
    EXPECT_EQ(info.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY | readOnly);
    CloseHandle(handle);
  }
}

}  // namespace
