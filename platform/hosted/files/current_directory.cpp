// Maps the host's current directory onto the machine's drives.
#include "files/current_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "core/machine_root.h"
#include "files/drive_folder.h"

namespace {

std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

// The names of here below folder, when here is folder or lies inside it.
bool NamesBelow(const std::string& folder, const std::string& here,
                std::vector<std::string>* names) {
  const size_t start = folder == "/" ? 0 : folder.size();
  if (folder.empty() || here.compare(0, folder.size(), folder) != 0) return false;
  if (here.size() > start && here[start] != '/') return false;
  names->clear();
  size_t begin = start;
  while (begin < here.size()) {
    const size_t end = here.find('/', begin + 1);
    const std::string name = here.substr(begin + 1, end - begin - 1);
    if (!name.empty()) names->push_back(name);
    begin = end == std::string::npos ? here.size() : end;
  }
  return true;
}

}  // namespace

WindowsPath HostedCurrentDirectory() {
  WindowsPath current;
  const int root = MachineRootFd();
  if (root < 0) return current;
  const int listFd = openat(root, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* folder = listFd >= 0 ? fdopendir(listFd) : nullptr;
  if (folder == nullptr) {
    if (listFd >= 0) close(listFd);
    return current;
  }
  // Only the drive folders that exist are resolved: one listing instead of a
  // path resolution for every letter on every file call.
  const std::string here = RealPath(".");
  while (const dirent* entry = readdir(folder)) {
    const char* name = entry->d_name;
    if (strncmp(name, "drive_", 6) != 0 || name[6] < 'a' || name[6] > 'z' || name[7] != '\0') {
      continue;
    }
    const char drive = static_cast<char>(name[6] - 'a' + 'A');
    const HostFd driveFolder = OpenDriveFolder(drive);
    if (!driveFolder.valid()) continue;
    if (NamesBelow(RealPath("/proc/self/fd/" + std::to_string(driveFolder.get())), here,
                   &current.names)) {
      current.drive = drive;
      break;
    }
  }
  closedir(folder);
  return current;
}
