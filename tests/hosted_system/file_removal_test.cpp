// DeleteFileA and RemoveDirectoryA on real machine folders: outcomes, error
// codes, case-insensitive names and the read-only attribute.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <string>

#include "machine_folder.h"
#include "machine_listing.h"
#include "scoped_env.h"
#include "win32.h"

namespace {

enum class Call { DeleteFile, RemoveDirectory };

struct RemovalCase {
  const char* name;
  Call call;
  std::string path;
  DWORD error;          // ERROR_SUCCESS when the call must succeed
  const char* removed;  // the host entry that must go, relative to the machine folder
};

void BuildInstall(MachineFolder& machine) {
  machine.AddAll({"C:\\Apps\\Marlith\\doc\\README.HTM", "C:\\Apps\\Marlith\\doc\\LICENSE",
                  "C:\\Apps\\Marlith\\marlun.exe", "C:\\Apps\\empty\\", "C:\\Apps\\nul.txt",
                  "C:\\Apps\\file.txt", "C:\\Apps\\NUL\\x.txt", "C:\\Apps\\caf\xE9.txt"});
}

BOOL CallWith(Call call, const std::string& path) {
  return call == Call::DeleteFile ? DeleteFileA(path.c_str()) : RemoveDirectoryA(path.c_str());
}

TEST(FileRemovalTest, AnswersAsWindows) {
  const RemovalCase cases[] = {
      {"file", Call::DeleteFile, "C:\\Apps\\file.txt", ERROR_SUCCESS, "drive_c/Apps/file.txt"},
      {"missing file", Call::DeleteFile, "C:\\Apps\\gone.txt", ERROR_FILE_NOT_FOUND, ""},
      {"missing parent", Call::DeleteFile, "C:\\Apps\\gone\\x.txt", ERROR_PATH_NOT_FOUND, ""},
      {"parent is a file", Call::DeleteFile, "C:\\Apps\\file.txt\\x", ERROR_PATH_NOT_FOUND, ""},
      {"directory", Call::DeleteFile, "C:\\Apps\\empty", ERROR_ACCESS_DENIED, ""},
      {"directory with separator", Call::DeleteFile, "C:\\Apps\\empty\\", ERROR_ACCESS_DENIED, ""},
      {"file with separator", Call::DeleteFile, "C:\\Apps\\file.txt\\", ERROR_INVALID_NAME, ""},
      {"drive root", Call::DeleteFile, "C:\\", ERROR_ACCESS_DENIED, ""},
      {"missing drive", Call::DeleteFile, "Q:\\x", ERROR_PATH_NOT_FOUND, ""},
      {"device", Call::DeleteFile, "C:\\NUL", ERROR_INVALID_PARAMETER, ""},
      {"device with extension", Call::DeleteFile, "C:\\Apps\\nul.txt", ERROR_INVALID_PARAMETER, ""},
      {"invalid name", Call::DeleteFile, "C:\\Apps\\*.txt", ERROR_INVALID_NAME, ""},
      {"stream", Call::DeleteFile, "C:\\Apps\\file.txt:s", ERROR_INVALID_NAME, ""},
      {"network path", Call::DeleteFile, "\\\\server\\share\\file.txt", ERROR_BAD_NETPATH, ""},
      {"long path prefix", Call::DeleteFile, "\\\\?\\C:\\Apps\\file.txt", ERROR_SUCCESS,
       "drive_c/Apps/file.txt"},
      {"long path prefix, other case", Call::DeleteFile, "\\\\?\\c:\\APPS\\FILE.TXT", ERROR_SUCCESS,
       "drive_c/Apps/file.txt"},
      {"long path prefix keeps trailing dots", Call::DeleteFile, "\\\\?\\C:\\Apps\\file.txt.",
       ERROR_FILE_NOT_FOUND, ""},
      {"long path prefix resolves no dot-dot", Call::DeleteFile,
       "\\\\?\\C:\\Apps\\Marlith\\..\\file.txt", ERROR_INVALID_NAME, ""},
      {"long path prefix takes no slash", Call::DeleteFile, "\\\\?\\C:\\Apps/file.txt",
       ERROR_INVALID_NAME, ""},
      {"long path prefix names no device", Call::DeleteFile, "\\\\?\\C:\\Apps\\nul.txt",
       ERROR_SUCCESS, "drive_c/Apps/nul.txt"},
      {"long path prefix of a share", Call::DeleteFile, "\\\\?\\UNC\\server\\share\\file.txt",
       ERROR_BAD_NETPATH, ""},
      // A device the machine has not: no object of that name on the way.
      {"long path prefix of a volume", Call::DeleteFile, "\\\\?\\Volume{0}\\file.txt",
       ERROR_PATH_NOT_FOUND, ""},
      {"empty path", Call::DeleteFile, "", ERROR_PATH_NOT_FOUND, ""},
      {"too long", Call::DeleteFile, "C:\\Apps\\" + std::string(260, 'a'),
       ERROR_FILENAME_EXCED_RANGE, ""},
      {"trailing dots and spaces", Call::DeleteFile, "C:\\Apps\\file.txt. . ", ERROR_SUCCESS,
       "drive_c/Apps/file.txt"},
      {"climbing above the root", Call::DeleteFile, "C:\\..\\..\\Apps\\file.txt", ERROR_SUCCESS,
       "drive_c/Apps/file.txt"},
      {"machine folder above the drive", Call::DeleteFile, "C:\\..\\registry.reg",
       ERROR_FILE_NOT_FOUND, ""},
      {"relative to C:\\", Call::DeleteFile, "Apps/file.txt", ERROR_SUCCESS,
       "drive_c/Apps/file.txt"},
      {"doubled separator", Call::DeleteFile, "C:\\Apps\\Marlith\\\\doc\\LICENSE", ERROR_SUCCESS,
       "drive_c/Apps/Marlith/doc/LICENSE"},
      {"empty directory", Call::RemoveDirectory, "C:\\Apps\\empty", ERROR_SUCCESS,
       "drive_c/Apps/empty/"},
      {"empty directory with separator", Call::RemoveDirectory, "C:\\Apps\\empty\\", ERROR_SUCCESS,
       "drive_c/Apps/empty/"},
      {"empty directory and dot", Call::RemoveDirectory, "C:\\Apps\\empty\\.", ERROR_SUCCESS,
       "drive_c/Apps/empty/"},
      {"empty directory by long path prefix", Call::RemoveDirectory, "\\\\?\\C:\\Apps\\empty\\",
       ERROR_SUCCESS, "drive_c/Apps/empty/"},
      {"directory not empty", Call::RemoveDirectory, "C:\\Apps\\Marlith\\doc", ERROR_DIR_NOT_EMPTY,
       ""},
      {"file as a directory", Call::RemoveDirectory, "C:\\Apps\\file.txt", ERROR_DIRECTORY, ""},
      {"missing directory", Call::RemoveDirectory, "C:\\Apps\\gone", ERROR_FILE_NOT_FOUND, ""},
      {"missing parent directory", Call::RemoveDirectory, "C:\\gone\\empty", ERROR_PATH_NOT_FOUND,
       ""},
      {"root", Call::RemoveDirectory, "C:\\", ERROR_ACCESS_DENIED, ""},
      {"root of an empty drive", Call::RemoveDirectory, "E:\\", ERROR_ACCESS_DENIED, ""},
      {"device directory", Call::RemoveDirectory, "C:\\NUL", ERROR_INVALID_HANDLE, ""},
      {"a folder named as a device on the way", Call::DeleteFile, "C:\\Apps\\NUL\\x.txt",
       ERROR_SUCCESS, "drive_c/Apps/NUL/x.txt"},
      {"a name in another case of the code page", Call::DeleteFile, "C:\\Apps\\CAF\xC9.TXT",
       ERROR_SUCCESS, "drive_c/Apps/caf\xE9.txt"},
      {"invalid directory name", Call::RemoveDirectory, "C:\\Apps\\em?ty", ERROR_INVALID_NAME, ""},
  };
  for (const RemovalCase& row : cases) {
    SCOPED_TRACE(row.name);
    MachineFolder machine;
    BuildInstall(machine);
    machine.AddDirectory("E:\\");
    machine.WriteRegistry(StandardRegistryText());
    std::set<std::string> expected = ListTree(machine.Root());
    if (row.removed[0] != '\0') {
      ASSERT_EQ(expected.erase(row.removed), 1u);
    }

    SetLastError(ERROR_SUCCESS);
    const BOOL result = CallWith(row.call, row.path);
    EXPECT_EQ(result, row.error == ERROR_SUCCESS ? TRUE : FALSE);
    if (row.error != ERROR_SUCCESS) {
      EXPECT_EQ(GetLastError(), row.error);
    }
    EXPECT_EQ(ListTree(machine.Root()), expected);
  }
}

TEST(FileRemovalTest, MatchesNamesWithoutRegardToCase) {
  MachineFolder machine;
  BuildInstall(machine);
  EXPECT_TRUE(DeleteFileA("c:\\APPS\\marlith\\DOC\\readme.htm"));
  EXPECT_FALSE(machine.Exists("C:\\Apps\\Marlith\\doc\\README.HTM"));
  EXPECT_TRUE(RemoveDirectoryA("C:\\apps\\EMPTY"));
  EXPECT_FALSE(machine.Exists("C:\\Apps\\empty"));
}

TEST(FileRemovalTest, PrefersTheExactlySpelledName) {
  MachineFolder machine;
  machine.AddAll({"C:\\Data\\a.txt", "C:\\Data\\A.TXT", "C:\\Data\\b.txt"});
  EXPECT_TRUE(DeleteFileA("C:\\Data\\a.txt"));
  EXPECT_FALSE(machine.Exists("C:\\Data\\a.txt"));
  EXPECT_TRUE(machine.Exists("C:\\Data\\A.TXT"));
  // Without an exact spelling a single one of the names goes.
  EXPECT_TRUE(DeleteFileA("C:\\Data\\B.TXT"));
  EXPECT_FALSE(machine.Exists("C:\\Data\\b.txt"));
}

TEST(FileRemovalTest, RefusesFilesWithoutTheOwnerWriteBit) {
  struct {
    mode_t mode;
    bool deleted;
  } const cases[] = {{0444, false}, {0466, false}, {0400, false}, {0644, true}, {0200, true}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.mode);
    MachineFolder machine;
    machine.AddFile("C:\\Apps\\ro.txt");
    ASSERT_EQ(chmod(machine.HostPath("C:\\Apps\\ro.txt").c_str(), row.mode), 0);
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(DeleteFileA("C:\\Apps\\ro.txt"), row.deleted ? TRUE : FALSE);
    EXPECT_EQ(machine.Exists("C:\\Apps\\ro.txt"), !row.deleted);
    if (!row.deleted) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }
  }
}

TEST(FileRemovalTest, TouchesNothingWithoutAMachine) {
  MachineFolder machine;
  machine.AddFile("C:\\x.txt");
  {
    ScopedEnv noMachine("MARLUN_MACHINE", nullptr);
    EXPECT_FALSE(DeleteFileA("C:\\x.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  }
  EXPECT_TRUE(machine.Exists("C:\\x.txt"));
}

}  // namespace
