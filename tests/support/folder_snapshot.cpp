// Walks a folder without following links and records what it finds.
#include "folder_snapshot.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

FolderSnapshot TakeSnapshot(const std::string& folder) {
  FolderSnapshot snapshot;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator();
       ++it) {
    struct stat info;
    if (lstat(it->path().c_str(), &info) != 0) continue;
    SnapshotEntry entry;
    entry.mode = info.st_mode & 07777;
    if (S_ISLNK(info.st_mode)) {
      entry.kind = 'l';
      entry.content = fs::read_symlink(it->path()).string();
    } else if (S_ISDIR(info.st_mode)) {
      entry.kind = 'd';
    } else if (S_ISREG(info.st_mode)) {
      entry.content = ReadWhole(it->path());
    } else {
      entry.kind = '?';
    }
    // Lexically: fs::relative would resolve links.
    snapshot[it->path().lexically_relative(folder).string()] = entry;
  }
  return snapshot;
}

std::set<std::string> SnapshotPaths(const FolderSnapshot& snapshot) {
  std::set<std::string> paths;
  for (const auto& [path, entry] : snapshot) {
    if (entry.kind == 'd') {
      paths.insert(path + "/");
    } else if (entry.kind == 'l') {
      paths.insert(path + " -> " + entry.content);
    } else {
      paths.insert(path);
    }
  }
  return paths;
}

std::set<std::string> FolderPaths(const std::string& folder) {
  return SnapshotPaths(TakeSnapshot(folder));
}

std::string DescribeDifference(const FolderSnapshot& expected, const FolderSnapshot& actual) {
  std::string lines;
  for (const auto& [path, entry] : expected) {
    const auto found = actual.find(path);
    if (found == actual.end()) {
      lines += "- " + path + "\n";
    } else if (!(found->second == entry)) {
      lines += "~ " + path + "\n";
    }
  }
  for (const auto& [path, entry] : actual) {
    if (expected.count(path) == 0) lines += "+ " + path + "\n";
  }
  return lines;
}
