// Maps the host's current directory onto the machine's drives by walking up
// from it one ".." at a time to a drive folder, then naming each directory
// on the way down from its parent's listing: no path of the host is ever
// built, so a directory of any depth is found.
#include "files/current_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "core/file_identity.h"
#include "core/machine_root.h"
#include "files/drive_folder.h"

namespace {

struct DriveIdentity {
  char drive;
  FileIdentity folder;
};

// The drive folders of the machine, each looked up by its one name: the
// machine folder is never listed, so thousands of entries beside the drives
// cost nothing.
std::vector<DriveIdentity> DriveIdentities(int root) {
  std::vector<DriveIdentity> drives;
  char name[] = "drive_a";
  for (char drive = 'A'; drive <= 'Z'; ++drive) {
    name[6] = static_cast<char>(drive - 'A' + 'a');
    struct stat status;
    if (fstatat(root, name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(status.st_mode)) {
      continue;
    }
    const HostFd driveFolder = OpenDriveFolder(drive);
    if (driveFolder.valid() && fstat(driveFolder.get(), &status) == 0) {
      drives.push_back({drive, IdentityOf(status)});
    }
  }
  return drives;
}

// The name in the listing of dir of the directory with that identity, or "".
// A mount point's entry bears the inode below the mount, so a mounted folder
// is found by no name, as it is reached by no path.
std::string NameOf(int dir, const struct stat& child) {
  const int listFd = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* listing = listFd >= 0 ? fdopendir(listFd) : nullptr;
  if (listing == nullptr) {
    if (listFd >= 0) close(listFd);
    return std::string();
  }
  std::string found;
  while (const dirent* entry = readdir(listing)) {
    if (entry->d_ino != child.st_ino || strcmp(entry->d_name, ".") == 0 ||
        strcmp(entry->d_name, "..") == 0) {
      continue;
    }
    struct stat status;
    if (fstatat(dir, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(status, child)) {
      found = entry->d_name;
      break;
    }
  }
  closedir(listing);
  return found;
}

// The identities from the current directory up to, not including, a drive
// folder; false when the walk reaches the host's root first.
bool WalkUpToADrive(const std::vector<DriveIdentity>& drives, char* drive,
                    std::vector<struct stat>* below) {
  HostFd dir(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  struct stat status;
  if (!dir.valid() || fstat(dir.get(), &status) != 0) return false;
  for (;;) {
    for (const DriveIdentity& identity : drives) {
      if (IdentityOf(status) == identity.folder) {
        *drive = identity.drive;
        return true;
      }
    }
    HostFd parent(openat(dir.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat parentStatus;
    if (!parent.valid() || fstat(parent.get(), &parentStatus) != 0) return false;
    if (SameFile(parentStatus, status)) return false;  // the host's root
    below->push_back(status);
    dir = std::move(parent);
    status = parentStatus;
  }
}

}  // namespace

WindowsPath HostedCurrentDirectory() {
  WindowsPath current;
  const int root = MachineRootFd();
  if (root < 0) return current;
  const std::vector<DriveIdentity> drives = DriveIdentities(root);
  if (drives.empty()) return current;
  char drive = 'C';
  std::vector<struct stat> below;
  if (!WalkUpToADrive(drives, &drive, &below)) return current;

  // Down again from the drive folder, naming each directory in its parent.
  HostFd dir = OpenDriveFolder(drive);
  std::vector<std::string> names;
  for (auto child = below.rbegin(); child != below.rend(); ++child) {
    if (!dir.valid()) return current;
    const std::string name = NameOf(dir.get(), *child);
    if (name.empty()) return current;
    names.push_back(name);
    dir = HostFd(openat(dir.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  }
  current.drive = drive;
  current.names = std::move(names);
  return current;
}
