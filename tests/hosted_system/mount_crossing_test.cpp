// Bind mounts inside the machine folder lead nowhere: a folder from outside
// mounted at the install directory or at a drive folder loses nothing. Needs
// root (a bind mount); skipped otherwise.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "machine_folder.h"
#include "machine_listing.h"
#include "temp_folder.h"
#include "win32.h"

namespace fs = std::filesystem;

namespace {

// A bind mount of source at target, taken down when it goes.
class BindMount {
 public:
  BindMount(const std::string& source, const std::string& target) : target_(target) {
    mounted_ = mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0;
  }
  ~BindMount() {
    if (mounted_) umount2(target_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }

 private:
  std::string target_;
  bool mounted_ = false;
};

// Every file and directory of the package, deleted and removed in turn.
void RemoveThePackage(const std::string& installDir) {
  const std::vector<std::string> entries = PackageFiles(installDir);
  for (const std::string& entry : entries) {
    if (entry.back() != '\\') DeleteFileA(entry.c_str());
  }
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    if (entry->back() == '\\') RemoveDirectoryA(entry->substr(0, entry->size() - 1).c_str());
  }
  RemoveDirectoryA(installDir.c_str());
}

TEST(MountCrossingTest, AFolderMountedInsideTheMachineLosesNothing) {
  if (geteuid() != 0) GTEST_SKIP() << "bind mounts need root";
  const struct {
    const char* name;
    const char* mountedAt;  // a Windows path of the machine, or "drive_c"
  } cases[] = {
      {"at the install directory", "C:\\Apps\\Marlith"},
      {"at a drive folder", "drive_c"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    MachineFolder machine;
    machine.AddDirectory("C:\\Apps\\Marlith");
    // The outside folder holds a whole package, as the machine would.
    MachineFolder outsideMachine;
    outsideMachine.AddAll(PackageFiles("C:\\Apps\\Marlith"));
    const std::string outside = outsideMachine.Root() + "/drive_c";
    const std::string source =
        std::string(row.mountedAt) == "drive_c" ? outside : outside + "/Apps/Marlith";
    const std::string target = std::string(row.mountedAt) == "drive_c"
                                   ? machine.Root() + "/drive_c"
                                   : machine.HostPath(row.mountedAt);
    const std::set<std::string> before = ListTree(outside);
    ASSERT_FALSE(before.empty());
    BindMount bind(source, target);
    if (!bind.mounted()) GTEST_SKIP() << "no bind mount here (no CAP_SYS_ADMIN?)";
    setenv("MARLUN_MACHINE", machine.Root().c_str(), 1);

    RemoveThePackage("C:\\Apps\\Marlith");
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(DeleteFileA("C:\\Apps\\Marlith\\doc\\LICENSE"));
    EXPECT_EQ(ListTree(outside), before);
  }
}

}  // namespace
