// Replays the package's rows over a snapshot: resolve each path by the model,
// find its entry as the drive folder would (links followed inside the drive),
// and remove it when Windows would let it go.
#include "expected_removal.h"

#include <vector>

#include "ascii_case.h"
#include "package_items.h"

namespace {

constexpr size_t kInstallDirChars = 259;
constexpr size_t kPathChars = 520;     // an expanded path of this length is skipped
constexpr size_t kMaxPathChars = 260;  // MAX_PATH, the terminator included

enum class Row { File, Directory };

struct PackageRow {
  Row kind;
  std::string suffix;  // after the install directory
};

// The package's rows under the install directory, in the order the table runs
// them; repeats are left out, they find nothing.
std::vector<PackageRow> PackageRows() {
  std::vector<PackageRow> rows;
  for (const char* item : kPackageItems) {
    std::string suffix = std::string("\\") + item;
    const bool directory = IsPackageDirectory(item);
    if (directory) suffix.pop_back();
    rows.push_back({directory ? Row::Directory : Row::File, suffix});
  }
  rows.push_back({Row::Directory, ""});
  return rows;
}

class MachineState {
 public:
  MachineState(const FolderSnapshot& before, const std::string& machine)
      : entries_(before), machine_(machine) {}

  // The snapshot key of the entry a resolved path names, or "" for none; with
  // throughLinks false, also "" when a directory on the way is a link.
  std::string Find(const WindowsLocation& location, bool throughLinks = true) const {
    const std::string drive = RootKey(location);
    if (drive.empty() || !IsKind(drive, 'd')) return "";
    std::vector<std::string> hostNames;
    for (size_t i = 0; i < location.names.size(); ++i) {
      const std::string parent = Key(drive, hostNames);
      const std::string name = MatchName(parent, location.names[i]);
      if (name.empty()) return "";
      hostNames.push_back(name);
      // Every name but the last is a directory, reached through links if they may be.
      if (i + 1 < location.names.size() && !throughLinks && !IsKind(Key(drive, hostNames), 'd')) {
        return "";
      }
      if (i + 1 < location.names.size() && !FollowLinks(drive, &hostNames)) return "";
    }
    return Key(drive, hostNames);
  }

  bool IsKind(const std::string& key, char kind) const {
    const auto found = entries_.find(key);
    return found != entries_.end() && found->second.kind == kind;
  }
  bool IsWritable(const std::string& key) const { return (entries_.at(key).mode & 0200) != 0; }
  bool HasChildren(const std::string& key) const {
    const auto next = entries_.upper_bound(key + "/");
    return next != entries_.end() && next->first.compare(0, key.size() + 1, key + "/") == 0;
  }
  void Remove(const std::string& key) { entries_.erase(key); }

 private:
  // The drive's folder, or a share's: unc/<server>/<share>, each a real
  // directory matched without regard to case; "" when there is none.
  std::string RootKey(const WindowsLocation& location) const {
    if (location.server.empty()) return machine_ + "/drive_" + location.drive;
    std::string key = machine_ + "/unc";
    for (const std::string& name : {location.server, location.share}) {
      if (!IsKind(key, 'd') || name.empty() || name == "." || name == "..") return "";
      const std::string match = MatchName(key, name);
      if (match.empty()) return "";
      key += "/" + match;
    }
    return key;
  }

  static std::string Key(const std::string& drive, const std::vector<std::string>& names) {
    std::string key = drive;
    for (const std::string& name : names) key += "/" + name;
    return key;
  }

  // The exact name, else the first in byte order that matches ignoring case.
  std::string MatchName(const std::string& parent, const std::string& name) const {
    if (entries_.count(parent + "/" + name) != 0) return name;
    for (auto it = entries_.upper_bound(parent + "/"); it != entries_.end(); ++it) {
      if (it->first.compare(0, parent.size() + 1, parent + "/") != 0) break;
      const std::string child = it->first.substr(parent.size() + 1);
      if (child.find('/') == std::string::npos && SameIgnoringAsciiCase(child, name)) return child;
    }
    return "";
  }

  // Replaces a trailing link by its target, read as if the drive folder were
  // the root (".." stops there); false when it leads nowhere.
  bool FollowLinks(const std::string& drive, std::vector<std::string>* names) const {
    for (int depth = 0; depth < 40; ++depth) {
      const auto found = entries_.find(Key(drive, *names));
      if (found == entries_.end()) return false;
      if (found->second.kind == 'd') return true;
      if (found->second.kind != 'l') return false;
      const std::string target = found->second.content;
      names->pop_back();
      if (!target.empty() && target[0] == '/') names->clear();
      size_t start = 0;
      while (start <= target.size()) {
        size_t end = target.find('/', start);
        if (end == std::string::npos) end = target.size();
        const std::string part = target.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
          if (!names->empty()) names->pop_back();
          continue;
        }
        names->push_back(part);
        if (end < target.size() && !FollowLinks(drive, names)) return false;
      }
    }
    return false;
  }

  FolderSnapshot entries_;
  std::string machine_;
};

// The length of a resolved path made full, "C:\a\b" or "\\.\C:\a\b": the
// file calls open the target by it where its \\?\ form would pass MAX_PATH,
// which must leave room for the terminator.
size_t AbsolutePathLength(const ResolvedPath& resolved) {
  size_t length = resolved.rootLength;
  for (const std::string& name : resolved.location.names) length += 1 + name.size();
  return length;
}

// The directories on the way are opened in the \\?\ form ("\\?\C:\a",
// "\\?\UNC\server\share\a"; a root with its separator): the deepest of
// them, the target's parent, must leave room for the terminator in MAX_PATH.
bool ParentFits(const WindowsLocation& location) {
  size_t length =
      location.server.empty() ? 6 : 8 + location.server.size() + 1 + location.share.size();
  for (size_t i = 0; i + 1 < location.names.size(); ++i) length += 1 + location.names[i].size();
  if (location.names.size() == 1) ++length;
  return length < kMaxPathChars;
}

// Whether the tail names a directory at all: empty, or only separators, it does not.
bool NamesADirectory(const std::string& install) {
  return install.find_first_not_of("\\/") != std::string::npos;
}

// Whether the entry at key is the current directory.
bool IsCurrent(const MachineState& state, const std::string& key, const RunSetting& setting) {
  return key == state.Find(setting.current);
}

}  // namespace

std::set<std::string> ExpectedRemovals(const FolderSnapshot& before, const RunSetting& setting) {
  MachineState state(before, setting.machine);
  std::set<std::string> removed;
  const std::string install = setting.tail.substr(0, kInstallDirChars);
  auto removeAt = [&](const std::string& windowsPath, Row kind) {
    if (windowsPath.size() >= kPathChars) return;
    const ResolvedPath resolved = ResolveWindowsPath(windowsPath, setting.current);
    if (!resolved.valid || resolved.location.names.empty() ||
        AbsolutePathLength(resolved) >= kMaxPathChars || !ParentFits(resolved.location)) {
      return;
    }
    // No link on the way is gone through, wherever it leads.
    const std::string key = state.Find(resolved.location, false);
    if (key.empty()) return;
    const bool goes = state.IsKind(key, 'l') ||
                      (kind == Row::File && state.IsKind(key, 'f') && state.IsWritable(key) &&
                       windowsPath.back() != '\\' && windowsPath.back() != '/') ||
                      (kind == Row::Directory && state.IsKind(key, 'd') &&
                       !state.HasChildren(key) && !IsCurrent(state, key, setting));
    if (!goes) return;
    state.Remove(key);
    removed.insert(key);
  };

  const std::vector<PackageRow> rows = PackageRows();
  // An install directory that is empty or only separators would name the
  // drive root or a server: the rows are skipped.
  for (size_t i = 0; i < rows.size() && NamesADirectory(install); ++i) {
    removeAt(install + rows[i].suffix, rows[i].kind);
    // The shortcut row runs between the data directory and the executables.
    if (rows[i].suffix == "\\data") removeAt(setting.desktopDir + "marlith.lnk", Row::File);
  }
  if (!NamesADirectory(install)) removeAt(setting.desktopDir + "marlith.lnk", Row::File);
  return removed;
}
