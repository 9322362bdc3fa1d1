// The hosted current directory: the Windows path of the host's current
// directory inside a drive folder, otherwise C:\.
#include "files/current_directory.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "machine_folder.h"
#include "scoped_env.h"
#include "win32.h"

namespace fs = std::filesystem;

namespace {

// Restores the host's current directory after each test.
class CurrentDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(getcwd(saved_, sizeof saved_), nullptr); }
  void TearDown() override { ASSERT_EQ(chdir(saved_), 0); }

  void EnterHost(const std::string& hostPath) { ASSERT_EQ(chdir(hostPath.c_str()), 0); }

  MachineFolder machine_;
  char saved_[PATH_MAX] = {};
};

TEST_F(CurrentDirectoryTest, MapsTheHostDirectoryOntoTheDrives) {
  machine_.AddAll({"C:\\Apps\\Marlith\\", "D:\\Work\\", "C:\\Apps\\Marlith\\doc\\"});
  fs::create_directories(machine_.Root() + "/drive_cx/Apps");
  struct {
    const char* name;
    std::string hostPath;
    const char* expected;
  } const cases[] = {
      {"install directory", machine_.HostPath("C:\\Apps\\Marlith"), "C:\\Apps\\Marlith"},
      {"drive root", machine_.Root() + "/drive_c", "C:\\"},
      {"another drive", machine_.HostPath("D:\\Work"), "D:\\Work"},
      {"machine folder itself", machine_.Root(), "C:\\"},
      {"folder that only starts like a drive", machine_.Root() + "/drive_cx/Apps", "C:\\"},
      {"outside the machine", "/", "C:\\"},
      {"through a link", machine_.HostPath("C:\\Apps\\Marlith") + "/../Marlith/doc",
       "C:\\Apps\\Marlith\\doc"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EnterHost(row.hostPath);
    EXPECT_EQ(FormatWindowsPath(HostedCurrentDirectory()), row.expected);
  }
}

TEST_F(CurrentDirectoryTest, FollowsAMachineNamedThroughALink) {
  machine_.AddDirectory("C:\\Apps");
  const std::string alias = machine_.Root() + "-alias";
  fs::create_directory_symlink(machine_.Root(), alias);
  {
    ScopedEnv machine("MARLUN_MACHINE", alias.c_str());
    EnterHost(machine_.HostPath("C:\\Apps"));
    EXPECT_EQ(FormatWindowsPath(HostedCurrentDirectory()), "C:\\Apps");
  }
  fs::remove(alias);
}

TEST_F(CurrentDirectoryTest, RelativePathsStartThere) {
  machine_.AddAll({"C:\\Apps\\Marlith\\doc\\LICENSE", "D:\\Work\\x.txt", "D:\\y.txt"});
  EnterHost(machine_.HostPath("C:\\Apps\\Marlith"));
  EXPECT_TRUE(DeleteFileA("doc\\LICENSE"));
  EXPECT_FALSE(machine_.Exists("C:\\Apps\\Marlith\\doc\\LICENSE"));
  EnterHost(machine_.HostPath("D:\\Work"));
  EXPECT_TRUE(DeleteFileA("x.txt"));
  EXPECT_TRUE(DeleteFileA("\\y.txt"));
  EXPECT_FALSE(machine_.Exists("D:\\Work\\x.txt"));
  EXPECT_FALSE(machine_.Exists("D:\\y.txt"));
}

TEST_F(CurrentDirectoryTest, TheCurrentDirectoryIsNotRemoved) {
  machine_.AddDirectory("C:\\Apps\\empty");
  EnterHost(machine_.HostPath("C:\\Apps\\empty"));
  for (const char* path : {".", "C:\\Apps\\empty", "C:", "..\\EMPTY"}) {
    SCOPED_TRACE(path);
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(RemoveDirectoryA(path));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_TRUE(machine_.Exists("C:\\Apps\\empty"));
  }
  EnterHost(machine_.Root());
  EXPECT_TRUE(RemoveDirectoryA("C:\\Apps\\empty"));
}

// A host directory deeper than PATH_MAX below the install directory: found,
// and paths relative to it, or naming it whole, reach its files.
TEST_F(CurrentDirectoryTest, ADirectoryOfAnyDepthIsFound) {
  machine_.AddDirectory("C:\\Apps\\Marlith");
  EnterHost(machine_.HostPath("C:\\Apps\\Marlith"));
  const std::string name(100, 'd');
  constexpr int kLevels = 50;  // 5050 bytes below the install directory
  std::string windowsPath = "C:\\Apps\\Marlith";
  for (int level = 0; level < kLevels; ++level) {
    ASSERT_EQ(mkdir(name.c_str(), 0755), 0);
    ASSERT_EQ(chdir(name.c_str()), 0);
    windowsPath += "\\" + name;
  }
  ASSERT_GT(windowsPath.size(), static_cast<size_t>(PATH_MAX));
  for (const char* file : {"README.HTM", "LICENSE"}) {
    const int fd = open(file, O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    close(fd);
  }
  ASSERT_EQ(mkdir("doc", 0755), 0);

  EXPECT_EQ(FormatWindowsPath(HostedCurrentDirectory()), windowsPath);
  EXPECT_TRUE(DeleteFileA(".\\README.HTM"));
  EXPECT_TRUE(RemoveDirectoryA("doc"));
  EXPECT_NE(access("README.HTM", F_OK), 0);
  EXPECT_NE(access("doc", F_OK), 0);
  // The current directory itself stays, as on Windows.
  EXPECT_FALSE(RemoveDirectoryA("."));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));

  // Taken down level by level: no host path of that length can name it.
  ASSERT_EQ(unlink("LICENSE"), 0);
  for (int level = 0; level < kLevels; ++level) {
    ASSERT_EQ(chdir(".."), 0);
    ASSERT_EQ(rmdir(name.c_str()), 0);
  }
}

// A path longer than the kernel takes at once is opened in parts: a link in
// a part after the first is never followed, not even as if that part's
// folder were a root, so a row can't be led to a look-alike beside it.
TEST_F(CurrentDirectoryTest, LaterPartsOfALongPathFollowNoLink) {
  machine_.AddDirectory("C:\\Apps");
  EnterHost(machine_.HostPath("C:\\Apps"));
  const std::string name(200, 'd');
  constexpr int kLevels = 11;  // 2211 bytes: the cut falls after the tenth
  for (int level = 0; level < kLevels; ++level) {
    if (level == kLevels - 1) {
      // Beside the eleventh level: what the link would reach from the tenth.
      ASSERT_EQ(mkdir("target", 0755), 0);
      const int fd = open("target/file.txt", O_CREAT | O_WRONLY, 0644);
      ASSERT_GE(fd, 0);
      close(fd);
    }
    ASSERT_EQ(mkdir(name.c_str(), 0755), 0);
    ASSERT_EQ(chdir(name.c_str()), 0);
  }
  ASSERT_EQ(symlink("/target", "link"), 0);
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(DeleteFileA("link\\file.txt"));
  EXPECT_EQ(access("../target/file.txt", F_OK), 0);
  ASSERT_EQ(unlink("link"), 0);
  ASSERT_EQ(unlink("../target/file.txt"), 0);
  ASSERT_EQ(rmdir("../target"), 0);
  for (int level = 0; level < kLevels; ++level) {
    ASSERT_EQ(chdir(".."), 0);
    ASSERT_EQ(rmdir(name.c_str()), 0);
  }
}

}  // namespace
