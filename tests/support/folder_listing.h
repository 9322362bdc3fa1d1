// What a folder holds: the names directly in it, or every entry below it with
// its type, size and modification time, to compare before and after.
#ifndef MARLUN_TESTS_FOLDER_LISTING_H
#define MARLUN_TESTS_FOLDER_LISTING_H

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>

// The names of the entries directly in a folder.
inline std::set<std::string> FolderEntries(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Every entry below a folder (links not followed), one line each: path,
// mode, size and the nanoseconds of its modification time.
inline std::string FolderListing(const std::string& folder) {
  std::string listing;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    struct stat status = {};
    lstat(entry.path().c_str(), &status);
    listing += entry.path().string() + " " + std::to_string(status.st_mode) + " " +
               std::to_string(status.st_size) + " " + std::to_string(status.st_mtim.tv_nsec) + "\n";
  }
  return listing;
}

#endif
