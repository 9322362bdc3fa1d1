// What one run must remove from a machine, worked out from the path rule over
// a snapshot of the folder: never by running the program's own code.
#ifndef MARLUN_TESTS_HOSTILE_EXPECTED_REMOVAL_H
#define MARLUN_TESTS_HOSTILE_EXPECTED_REMOVAL_H

#include <set>
#include <string>

#include "folder_snapshot.h"
#include "windows_path_model.h"

struct RunSetting {
  std::string machine;  // the machine folder's key in the snapshot, e.g. "machine"
  std::string tail;     // the command-line tail the program receives
  WindowsLocation current;
  std::string desktopDir;  // ends in a backslash
};

// The snapshot keys the run removes: the package's files and directories under
// the first 259 characters of the tail, in table order (a directory only once
// empty), and the desktop shortcut.
std::set<std::string> ExpectedRemovals(const FolderSnapshot& before, const RunSetting& setting);

#endif
