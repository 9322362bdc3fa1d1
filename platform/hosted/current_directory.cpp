// Maps the host's current directory onto the machine's drives.
#include "current_directory.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include "machine_root.h"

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
  const char* root = MachineRoot();
  if (root == nullptr) return current;
  const std::string here = RealPath(".");
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    const std::string folder = RealPath(std::string(root) + "/drive_" + letter);
    if (NamesBelow(folder, here, &current.names)) {
      current.drive = static_cast<char>(letter - 'a' + 'A');
      return current;
    }
  }
  return current;
}
