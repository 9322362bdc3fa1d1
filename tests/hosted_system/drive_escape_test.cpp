// Symbolic links inside a drive folder resolve as if the drive folder were
// the root: nothing outside the machine folder is ever touched.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "machine_folder.h"
#include "machine_listing.h"
#include "temp_folder.h"
#include "win32.h"

namespace fs = std::filesystem;

namespace {

// A machine whose drive C: holds links out of it, beside a folder outside
// the machine with a canary file and an empty directory.
class DriveEscapeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    outside_ = outsideFolder_.Path();
    std::ofstream(outside_ + "/canary") << "alive";
    fs::create_directory(outside_ + "/emptydir");
    const std::string outsideName = fs::path(outside_).filename().string();

    machine_.AddAll({"C:\\Apps\\Marlith\\doc\\LICENSE", "C:\\Apps\\keep.txt"});
    machine_.WriteRegistry(StandardRegistryText());
    Link("/", "C:\\hostroot");
    Link("../..", "C:\\up");
    Link(outside_, "C:\\abs");
    Link("../../../" + outsideName, "C:\\Apps\\out");
    Link(outside_ + "/canary", "C:\\Apps\\canary.lnk");
    Link(outside_ + "/emptydir", "C:\\Apps\\emptydir");
    Link("/Apps/Marlith/doc", "C:\\docs");
    outsideBefore_ = ListTree(outside_);
  }

  void Link(const std::string& target, const std::string& windowsPath) {
    fs::create_directory_symlink(target, machine_.HostPath(windowsPath));
  }

  // What the outside folder and the machine's registry file must still be.
  void ExpectOutsideUntouched() {
    EXPECT_EQ(ListTree(outside_), outsideBefore_);
    std::ifstream canary(outside_ + "/canary");
    std::string text;
    canary >> text;
    EXPECT_EQ(text, "alive");
    EXPECT_EQ(machine_.ReadRegistry(), StandardRegistryText());
  }

  // The call fails with error and changes nothing, inside or outside.
  void ExpectRefused(bool removeDirectory, const std::string& path, DWORD error,
                     const std::set<std::string>& machineBefore) {
    SetLastError(ERROR_SUCCESS);
    const BOOL result =
        removeDirectory ? RemoveDirectoryA(path.c_str()) : DeleteFileA(path.c_str());
    EXPECT_FALSE(result);
    EXPECT_EQ(GetLastError(), error);
    ExpectOutsideUntouched();
    EXPECT_EQ(ListTree(machine_.Root()), machineBefore);
  }

  MachineFolder machine_;
  TempFolder outsideFolder_{"marlun-outside-"};
  std::string outside_;
  std::set<std::string> outsideBefore_;
};

TEST_F(DriveEscapeTest, LinksOutOfTheDriveStayInside) {
  const std::string outsideFromRoot = outside_.substr(1);  // "tmp/marlun-outside-..."
  std::string windowsFromRoot;
  for (char c : outsideFromRoot) windowsFromRoot += c == '/' ? '\\' : c;
  const std::string outsideName = fs::path(outside_).filename().string();
  struct {
    const char* name;
    bool removeDirectory;
    std::string path;
    DWORD error;
  } const cases[] = {
      {"link to the host root", false, "C:\\hostroot\\" + windowsFromRoot + "\\canary",
       ERROR_PATH_NOT_FOUND},
      {"link two levels up", false, "C:\\up\\" + outsideName + "\\canary", ERROR_PATH_NOT_FOUND},
      {"link up to the machine folder", false, "C:\\up\\registry.reg", ERROR_FILE_NOT_FOUND},
      {"absolute host link", false, "C:\\abs\\canary", ERROR_PATH_NOT_FOUND},
      {"parent links out of the drive", false, "C:\\Apps\\out\\canary", ERROR_PATH_NOT_FOUND},
      {"directory through an absolute link", true, "C:\\abs\\emptydir", ERROR_PATH_NOT_FOUND},
      {"directory link pointing out", true, "C:\\Apps\\emptydir", ERROR_DIRECTORY},
      {"directory link to the host root", true, "C:\\hostroot\\" + windowsFromRoot + "\\emptydir",
       ERROR_PATH_NOT_FOUND},
  };
  const std::set<std::string> machineBefore = ListTree(machine_.Root());
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    ExpectRefused(row.removeDirectory, row.path, row.error, machineBefore);
  }
}

TEST_F(DriveEscapeTest, ALinkIsDeletedItselfNeverItsTarget) {
  ASSERT_TRUE(DeleteFileA("C:\\Apps\\canary.lnk"));
  EXPECT_FALSE(machine_.Exists("C:\\Apps\\canary.lnk"));
  ExpectOutsideUntouched();
}

TEST_F(DriveEscapeTest, LinksResolveFromTheDriveRoot) {
  ASSERT_TRUE(DeleteFileA("C:\\docs\\LICENSE"));
  EXPECT_FALSE(machine_.Exists("C:\\Apps\\Marlith\\doc\\LICENSE"));
  ASSERT_TRUE(DeleteFileA("C:\\up\\Apps\\keep.txt"));
  EXPECT_FALSE(machine_.Exists("C:\\Apps\\keep.txt"));
  // A link to a directory goes as a directory; the directory stays.
  ASSERT_TRUE(RemoveDirectoryA("C:\\docs"));
  EXPECT_FALSE(machine_.Exists("C:\\docs"));
  EXPECT_TRUE(machine_.Exists("C:\\Apps\\Marlith\\doc"));
  ExpectOutsideUntouched();
}

// A drive folder is a real directory directly in the machine folder: a
// drive_<x> that is a link (out of the machine, or even to another drive) or
// a file is no drive, as a missing one.
TEST_F(DriveEscapeTest, DriveFoldersThatAreLinksOrFilesAreNoDrives) {
  std::string windowsFromRoot;
  for (char c : outside_.substr(1)) windowsFromRoot += c == '/' ? '\\' : c;
  fs::create_directory_symlink("/", machine_.Root() + "/drive_d");
  fs::create_directory_symlink(outside_, machine_.Root() + "/drive_e");
  std::ofstream(machine_.Root() + "/drive_f") << "not a drive";
  fs::create_directory_symlink("drive_c", machine_.Root() + "/drive_g");
  struct {
    const char* name;
    bool removeDirectory;
    std::string path;
  } const cases[] = {
      {"drive linked to the host root", false, "D:\\" + windowsFromRoot + "\\canary"},
      {"directory on a drive linked to the host root", true,
       "D:\\" + windowsFromRoot + "\\emptydir"},
      {"drive linked outside", false, "E:\\canary"},
      {"directory on a drive linked outside", true, "E:\\emptydir"},
      {"drive that is a file", false, "F:\\anything"},
      {"drive linked to another drive", false, "G:\\Apps\\keep.txt"},
  };
  const std::set<std::string> machineBefore = ListTree(machine_.Root());
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    ExpectRefused(row.removeDirectory, row.path, ERROR_PATH_NOT_FOUND, machineBefore);
  }
}

// Parts of the machine renamed while a run works: a drive folder swapped for
// a link leads nowhere, and the machine folder itself renamed (a link to
// outside put in its place) keeps every call in the folder opened at start.
TEST_F(DriveEscapeTest, SwappingPartsWhileARunWorksNeverLeadsOutside) {
  for (const char* decoy : {"/Apps/keep.txt", "/drive_c/Apps/keep.txt"}) {
    fs::create_directories(fs::path(outside_ + decoy).parent_path());
    std::ofstream(outside_ + decoy) << "decoy";
  }
  outsideBefore_ = ListTree(outside_);
  const std::string root = machine_.Root();
  ASSERT_TRUE(DeleteFileA("C:\\Apps\\Marlith\\doc\\LICENSE"));

  fs::rename(root + "/drive_c", root + "/drive_c.moved");
  fs::create_directory_symlink(outside_, root + "/drive_c");
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(DeleteFileA("C:\\Apps\\keep.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  ExpectOutsideUntouched();
  fs::remove(root + "/drive_c");
  fs::rename(root + "/drive_c.moved", root + "/drive_c");

  fs::rename(root, root + ".moved");
  fs::create_directory_symlink(outside_, root);
  EXPECT_TRUE(DeleteFileA("C:\\Apps\\keep.txt"));
  EXPECT_FALSE(fs::exists(root + ".moved/drive_c/Apps/keep.txt"));
  EXPECT_EQ(ListTree(outside_), outsideBefore_);
  fs::remove(root);
  fs::rename(root + ".moved", root);
}

}  // namespace
