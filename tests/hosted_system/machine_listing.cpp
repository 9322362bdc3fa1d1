// Recursive host listings that never follow symbolic links.
#include "machine_listing.h"

#include <filesystem>

namespace fs = std::filesystem;

std::set<std::string> ListTree(const std::string& folder) {
  std::set<std::string> entries;
  std::error_code ignored;
  for (auto it = fs::recursive_directory_iterator(folder, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    const std::string relative = fs::relative(it->path(), folder, ignored).string();
    if (it->is_symlink(ignored)) {
      entries.insert(relative + " -> " + fs::read_symlink(it->path(), ignored).string());
    } else if (it->is_directory(ignored)) {
      entries.insert(relative + "/");
    } else {
      entries.insert(relative);
    }
  }
  return entries;
}
