// Links in a machine folder for the walk's tests.
#include "link_fixtures.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <filesystem>

#include "folder_snapshot.h"

namespace fs = std::filesystem;

namespace {

const char kInstall[] = "C:\\Apps\\Marlith";
constexpr uid_t kUser = 1000;  // an ordinary account; root stands for Administrators

}  // namespace

void MakeLink(const MachineFolder& machine, const std::string& windowsPath,
              const std::string& target, bool users) {
  const std::string host = machine.HostPath(windowsPath);
  fs::remove_all(host);
  fs::create_directories(fs::path(host).parent_path());
  fs::create_symlink(target, host);
  if (users && geteuid() == 0) {
    ASSERT_EQ(lchown(host.c_str(), kUser, kUser), 0) << host;
  }
}

SwappableData::SwappableData(bool usersLink) {
  machine_.AddAll(PackageFiles(kInstall));
  for (const std::string& path : PackageFiles("C:\\Out")) {
    if (path.find("\\data\\") != std::string::npos) machine_.AddFile(path);
  }
  MakeLink(machine_, "C:\\Apps\\Marlith\\data.link", "/Out/data", usersLink);
  outside_ = FolderPaths(machine_.HostPath("C:\\Out"));
}

void SwappableData::Swap() const {
  const std::string dir = machine_.HostPath(kInstall);
  renameat2(AT_FDCWD, (dir + "/data").c_str(), AT_FDCWD, (dir + "/data.link").c_str(),
            RENAME_EXCHANGE);
}

bool SwappableData::OutsideUnchanged() const {
  return FolderPaths(machine_.HostPath("C:\\Out")) == outside_;
}
