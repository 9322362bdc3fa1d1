// A full record of a host folder: every entry's kind, permission bits and
// content (a link's target), to compare a machine before and after a run.
#ifndef MARLUN_TESTS_FOLDER_SNAPSHOT_H
#define MARLUN_TESTS_FOLDER_SNAPSHOT_H

#include <map>
#include <set>
#include <string>

struct SnapshotEntry {
  char kind = 'f';  // 'f' file, 'd' directory, 'l' symbolic link, '?' other
  unsigned mode = 0;
  std::string content;  // a file's bytes, a link's target

  bool operator==(const SnapshotEntry& other) const {
    return kind == other.kind && mode == other.mode && content == other.content;
  }
};

// Keyed by the path relative to the folder, with '/' separators.
using FolderSnapshot = std::map<std::string, SnapshotEntry>;

// Links are recorded, not followed.
FolderSnapshot TakeSnapshot(const std::string& folder);

// Every entry of a snapshot by its path: a directory's ends in "/", a link's
// reads "path -> target", any other's is the path alone.
std::set<std::string> SnapshotPaths(const FolderSnapshot& snapshot);

// The same of a host folder's snapshot.
std::set<std::string> FolderPaths(const std::string& folder);

// One line per entry that differs: "- path", "+ path" or "~ path".
std::string DescribeDifference(const FolderSnapshot& expected, const FolderSnapshot& actual);

#endif
