// Shares and the device namespace through the path calls: a share is the
// folder unc/<server>/<share> of the machine, found as drive folders are
// (real directories on the machine folder's mount, never a link), and
// "\\.\C:\..." is the file "C:\..." names.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "machine_folder.h"
#include "win32.h"

namespace fs = std::filesystem;

namespace {

// The share \\Server\Share holding the package's doc folder, and C:\Apps.
class ShareMachine : public ::testing::Test {
 protected:
  ShareMachine() {
    machine_.AddFile("\\\\Server\\Share\\Apps\\Marlith\\doc\\README.HTM");
    machine_.AddFile("\\\\Server\\Share\\LongFolderName\\file.txt");
    machine_.AddDirectory("\\\\Server\\Share\\Empty");
    machine_.AddFile("C:\\Apps\\Marlith\\doc\\README.HTM");
  }

  MachineFolder machine_;
};

// GetFullPathNameA as Windows makes these paths full ("File path formats on
// Windows systems": a share's root is \\server\share, a device path's root
// its "\\.\" prefix, and only "\\?\" paths are taken as written).
TEST(SharePathsTest, FullPathsAsWindowsMakesThem) {
  const struct {
    const char* path;
    const char* full;
  } cases[] = {
      {"\\\\server\\share\\a\\..\\..\\b", "\\\\server\\share\\b"},
      {"//server/share/a/", "\\\\server\\share\\a\\"},
      {"\\\\server\\share", "\\\\server\\share"},
      {"\\\\server\\share\\", "\\\\server\\share\\"},
      {"\\\\server\\share\\NUL", "\\\\server\\share\\NUL"},
      {"\\\\.\\C:\\Apps\\.\\x\\..\\Marlith. ", "\\\\.\\C:\\Apps\\Marlith"},
      {"\\\\.\\C:\\..\\x", "\\\\.\\x"},
      {"//?/C:/Apps", "\\\\?\\C:\\Apps"},
      {"\\\\.\\NUL", "\\\\.\\NUL"},
      {"\\\\.\\C:\\", "\\\\.\\C:\\"},
      {"\\\\?\\UNC\\s\\t\\a.", "\\\\?\\UNC\\s\\t\\a."},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.path);
    char full[MAX_PATH];
    const DWORD length = GetFullPathNameA(row.path, sizeof full, full, nullptr);
    EXPECT_EQ(std::string(full, length), row.full);
  }
}

// Where a handle opened on a share or through the device namespace really is.
// NT form: a share is below the multiple UNC provider's device, \Device\Mup;
// DOS form: "\\?\UNC\server\share" (GetFinalPathNameByHandle). The server
// and share as the machine folder holds them, as every name is.
TEST_F(ShareMachine, OpensAndTellsRealPaths) {
  const struct {
    const char* path;
    DWORD flags;
    const char* real;
  } cases[] = {
      {"\\\\server\\share\\apps\\MARLITH", VOLUME_NAME_NT,
       "\\Device\\Mup\\Server\\Share\\Apps\\Marlith"},
      {"\\\\?\\UNC\\Server\\Share\\", VOLUME_NAME_NT, "\\Device\\Mup\\Server\\Share\\"},
      {"\\\\.\\UNC\\server\\share\\Apps\\..\\Empty", VOLUME_NAME_NT,
       "\\Device\\Mup\\Server\\Share\\Empty"},
      {"\\\\server\\share\\Apps", VOLUME_NAME_DOS, "\\\\?\\UNC\\Server\\Share\\Apps"},
      {"\\\\.\\C:\\Apps\\x\\..\\Marlith", VOLUME_NAME_NT,
       "\\Device\\HarddiskVolume3\\Apps\\Marlith"},
      {"\\\\.\\c:\\", VOLUME_NAME_NT, "\\Device\\HarddiskVolume3\\"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.path);
    const HANDLE handle = CreateFileA(row.path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE) << GetLastError();
    char real[MAX_PATH];
    const DWORD length =
        GetFinalPathNameByHandleA(handle, real, sizeof real, FILE_NAME_NORMALIZED | row.flags);
    EXPECT_EQ(std::string(real, length), row.real);
    CloseHandle(handle);
  }
}

// What opens nothing, and the error Windows gives ("System Error Codes":
// 53 the network path was not found, 67 the network name cannot be found,
// 161 the specified path is invalid); the device namespace's other devices
// and volumes are objects the machine has not, its DOS devices answered as
// the stand-in answers devices.
TEST_F(ShareMachine, RefusesWhatNamesNoShareOrFile) {
  const struct {
    const char* path;
    DWORD error;
  } cases[] = {
      {"\\\\nosuch\\Share\\Apps", ERROR_BAD_NETPATH},
      {"\\\\Server\\nosuch\\Apps", ERROR_BAD_NET_NAME},
      {"\\\\Server\\..\\Server\\Share\\Apps", ERROR_BAD_NET_NAME},
      {"\\\\Server\\.\\Apps", ERROR_BAD_NET_NAME},
      {"\\\\..\\x\\Apps", ERROR_BAD_NETPATH},
      {"\\\\Server", ERROR_BAD_PATHNAME},
      {"\\\\?\\UNC\\Server", ERROR_BAD_PATHNAME},
      {"\\\\Server\\Share\\missing", ERROR_FILE_NOT_FOUND},
      {"\\\\Server\\Share\\missing\\x", ERROR_PATH_NOT_FOUND},
      {"\\\\.\\pipe\\x", ERROR_PATH_NOT_FOUND},
      {"\\\\.\\C:", ERROR_FILE_NOT_FOUND},
      {"\\\\.\\C:\\..\\Apps", ERROR_FILE_NOT_FOUND},
      {"\\\\.\\NUL", ERROR_FILE_NOT_FOUND},
      {"\\\\?\\Volume{0}\\Apps", ERROR_PATH_NOT_FOUND},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.path);
    const HANDLE handle = CreateFileA(row.path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    EXPECT_EQ(handle, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), row.error);
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
}

// The folders a share stands for are found as drive folders are: a link at
// unc, at the server or at the share (to a folder of the machine that holds
// what the path names, or out of it), or a share that is a file, is no share.
TEST(SharePathsTest, AShareIsARealFolderOfTheMachine) {
  const struct {
    const char* name;
    const char* link;    // below the machine folder, made a link to target
    const char* target;  // the link's text
    const char* file;    // made a file instead of the folder
    DWORD error;
  } cases[] = {
      {"unc a link", "unc", "elsewhere", nullptr, ERROR_BAD_NETPATH},
      {"the server a link", "unc/Server", "../elsewhere/Server", nullptr, ERROR_BAD_NETPATH},
      {"the share a link", "unc/Server/Share", "../../elsewhere/Server/Share", nullptr,
       ERROR_BAD_NET_NAME},
      {"the share a link out of the machine", "unc/Server/Share", "OUTSIDE", nullptr,
       ERROR_BAD_NET_NAME},
      {"the share a file", nullptr, nullptr, "unc/Server/Share", ERROR_BAD_NET_NAME},
      {"the server a file", nullptr, nullptr, "unc/Server", ERROR_BAD_NETPATH},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    MachineFolder machine;
    machine.AddDirectory("C:\\");
    const std::string outside = machine.Root() + "-outside";
    for (const std::string& folder : {outside, machine.Root() + "/elsewhere"}) {
      fs::create_directories(folder + "/Server/Share");
      std::ofstream(folder + "/Server/Share/victim.txt") << "x";
    }
    fs::create_directories(machine.Root() + "/unc/Server/Share");
    if (row.link != nullptr) {
      fs::remove_all(machine.Root() + "/" + row.link);
      const std::string target =
          std::string(row.target) == "OUTSIDE" ? outside + "/Server/Share" : row.target;
      fs::create_directory_symlink(target, machine.Root() + "/" + row.link);
    }
    if (row.file != nullptr) {
      fs::remove_all(machine.Root() + "/" + row.file);
      std::ofstream(machine.Root() + "/" + row.file) << "x";
    }
    EXPECT_FALSE(DeleteFileA("\\\\Server\\Share\\victim.txt"));
    EXPECT_EQ(GetLastError(), row.error);
    EXPECT_TRUE(fs::exists(outside + "/Server/Share/victim.txt"));
    EXPECT_TRUE(fs::exists(machine.Root() + "/elsewhere/Server/Share/victim.txt"));
    fs::remove_all(outside);
  }
}

// A link inside a share resolves as if the share were the root: never to the
// server's other shares or out of the machine.
TEST_F(ShareMachine, ALinkInAShareStaysInIt) {
  machine_.AddFile("\\\\Server\\Other\\victim.txt");
  fs::create_directory_symlink("../../..", machine_.HostPath("\\\\Server\\Share\\Up"));
  fs::create_directory_symlink("/", machine_.HostPath("\\\\Server\\Share\\Root"));
  for (const char* path :
       {"\\\\Server\\Share\\Up\\Other\\victim.txt", "\\\\Server\\Share\\Root\\Other\\victim.txt",
        "\\\\Server\\Share\\Up\\unc\\Server\\Other\\victim.txt"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(DeleteFileA(path));
  }
  EXPECT_TRUE(machine_.Exists("\\\\Server\\Other\\victim.txt"));
  // What the link leads to inside the share is found.
  EXPECT_TRUE(DeleteFileA("\\\\Server\\Share\\Root\\LongFolderName\\file.txt"));
}

// DeleteFileA and RemoveDirectoryA on a share and through the device
// namespace, as on a drive: a share's root never goes.
TEST_F(ShareMachine, RemovesOnSharesAndThroughTheDeviceNamespace) {
  EXPECT_TRUE(DeleteFileA("\\\\server\\SHARE\\apps\\marlith\\doc\\readme.htm"));
  EXPECT_FALSE(machine_.Exists("\\\\Server\\Share\\Apps\\Marlith\\doc\\README.HTM"));
  EXPECT_TRUE(RemoveDirectoryA("\\\\?\\UNC\\Server\\Share\\Apps\\Marlith\\doc"));
  EXPECT_TRUE(RemoveDirectoryA("\\\\.\\UNC\\Server\\Share\\Empty\\"));
  EXPECT_FALSE(machine_.Exists("\\\\Server\\Share\\Empty"));
  EXPECT_TRUE(DeleteFileA("\\\\.\\C:\\Apps\\Marlith\\doc\\x\\..\\README.HTM"));
  EXPECT_FALSE(machine_.Exists("C:\\Apps\\Marlith\\doc\\README.HTM"));
  EXPECT_FALSE(RemoveDirectoryA("\\\\Server\\Share\\"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(machine_.Exists("\\\\Server\\Share\\Apps"));
  EXPECT_FALSE(MoveFileA("\\\\Server\\Share\\Apps", "C:\\Moved"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SAME_DEVICE));
}

// A share makes no short names, so its paths have one form; the root as written.
TEST_F(ShareMachine, ShortAndLongFormsOfSharePaths) {
  const struct {
    const char* path;
    bool wantShort;
    const char* answer;
  } cases[] = {
      {"\\\\server\\share\\longfoldername\\FILE.TXT", false,
       "\\\\server\\share\\LongFolderName\\file.txt"},
      {"\\\\Server\\Share\\LongFolderName", true, "\\\\Server\\Share\\LongFolderName"},
      {"\\\\?\\UNC\\Server\\Share\\", false, "\\\\?\\UNC\\Server\\Share\\"},
      {"\\\\.\\C:\\apps", false, "\\\\.\\C:\\Apps"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.path);
    char answer[MAX_PATH];
    const DWORD length = row.wantShort ? GetShortPathNameA(row.path, answer, sizeof answer)
                                       : GetLongPathNameA(row.path, answer, sizeof answer);
    EXPECT_EQ(std::string(answer, length), row.answer);
  }
}

}  // namespace
