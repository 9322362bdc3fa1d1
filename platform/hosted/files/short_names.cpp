// Short (8.3) names: NTFS's documented way of making them ("How Windows
// Generates 8.3 File Names from Long File Names"), and where a drive has them.
// NTFS numbers names in the order they were created; a machine folder keeps
// no such order, so a directory's names are numbered in byte order of their
// host names, which keeps them the same across calls and runs while the
// directory's names stay. The hash of the fifth and later names is not
// documented: ours is FNV-1a of the upper-case name, folded to 16 bits.
#include "files/short_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>

#include "core/ascii.h"
#include "core/machine_root.h"

namespace {

constexpr unsigned kNumberedNames = 4;  // names of a basis numbered before the hash

// Characters besides letters and digits that a short name may hold.
bool IsShortNameCharacter(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return u < 0x80 && c != '\0' && strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

bool AllShortNameCharacters(std::string_view text) {
  for (char c : text) {
    if (!IsShortNameCharacter(c)) return false;
  }
  return true;
}

// One character of a long name as a short name holds it: upper case, and
// "_" for what a short name can't hold; blanks and periods are dropped before.
char ShortNameCharacter(char c) { return IsShortNameCharacter(c) ? AsciiUpper(c) : '_'; }

// The base and extension a name's short names start from: blanks and every
// period but the last one followed by a character dropped, the extension's
// first three characters. A name with nothing before that period keeps its
// extension as its base (a guess: ".profile" gives PROFIL~1).
void ShortNameBasis(const std::string& name, std::string* base, std::string* extension) {
  size_t dot = name.find_last_of('.');
  while (dot != std::string::npos && dot + 1 == name.size()) {
    dot = dot == 0 ? std::string::npos : name.find_last_of('.', dot - 1);
  }
  base->clear();
  extension->clear();
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c == ' ' || c == '.') continue;
    std::string* part = dot != std::string::npos && i > dot ? extension : base;
    part->push_back(ShortNameCharacter(c));
  }
  if (base->empty()) base->swap(*extension);
  if (extension->size() > 3) extension->resize(3);
}

uint16_t NameHash(const std::string& name) {
  uint32_t hash = 2166136261u;
  for (char c : name) {
    hash ^= static_cast<unsigned char>(AsciiUpper(c));
    hash *= 16777619u;
  }
  return static_cast<uint16_t>(hash ^ (hash >> 16));
}

std::string UpperAscii(std::string text) {
  for (char& c : text) c = AsciiUpper(c);
  return text;
}

// stem truncated so that stem, "~" and number fit eight characters, then the extension.
std::string Numbered(const std::string& stem, unsigned number, const std::string& extension) {
  char tail[16];
  snprintf(tail, sizeof tail, "~%u", number);
  std::string text = stem.substr(0, 8 - strlen(tail)) + tail;
  return extension.empty() ? text : text + "." + extension;
}

// The names of dir in group (ShortNameGroup), in byte order: only they can
// share short names with each other, so a lookup holds no more of a large
// directory than that.
std::vector<std::string> ListGroup(int dir, const std::string& group) {
  std::vector<std::string> names;
  const int listFd = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0) return names;
  DIR* listing = fdopendir(listFd);
  if (listing == nullptr) {
    close(listFd);
    return names;
  }
  while (const struct dirent* item = readdir(listing)) {
    if (strcmp(item->d_name, ".") != 0 && strcmp(item->d_name, "..") != 0 &&
        ShortNameGroup(item->d_name) == group) {
      names.push_back(item->d_name);
    }
  }
  closedir(listing);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

bool IsShortNameAsIs(std::string_view name) {
  const size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || extension.size() > 3) return false;
  if (dot != std::string_view::npos && extension.empty()) return false;
  return AllShortNameCharacters(base) && AllShortNameCharacters(extension);
}

// The first four names of a basis (its first six characters and its
// extension) are numbered ~1 to ~4; later ones take the first two, four hex
// digits of a hash and ~1 on. A name already taken (also by a name kept as it
// is) is passed over.
std::vector<std::string> MakeShortNames(const std::vector<std::string>& names) {
  std::set<std::string> taken;
  for (const std::string& name : names) {
    if (IsShortNameAsIs(name)) taken.insert(UpperAscii(name));
  }
  std::map<std::string, unsigned> lastNumber;  // stem and extension -> last number given
  std::vector<std::string> result;
  result.reserve(names.size());
  for (const std::string& name : names) {
    if (IsShortNameAsIs(name)) {
      result.emplace_back();
      continue;
    }
    std::string base;
    std::string extension;
    ShortNameBasis(name, &base, &extension);
    if (base.empty()) base = "_";
    const std::string stem = base.substr(0, 6);
    unsigned& number = lastNumber[stem + "." + extension];
    std::string candidate;
    while (++number <= kNumberedNames) {
      candidate = Numbered(stem, number, extension);
      if (taken.count(candidate) == 0) break;
    }
    if (number > kNumberedNames) {
      char hash[8];
      snprintf(hash, sizeof hash, "%04X", NameHash(name));
      const std::string hashed = base.substr(0, 2) + hash;
      unsigned& hashedNumber = lastNumber[hashed + "." + extension];
      do {
        candidate = Numbered(hashed, ++hashedNumber, extension);
      } while (taken.count(candidate) != 0);
    }
    taken.insert(candidate);
    result.push_back(candidate);
  }
  return result;
}

bool DriveHasShortNames(char drive) {
  const int root = MachineRootFd();
  if (root < 0) return false;
  const int fd = openat(root, "short_names", O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat status;
  if (fd < 0 || fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    if (fd >= 0) close(fd);
    return drive == 'C';
  }
  char text[64];
  const ssize_t length = read(fd, text, sizeof text);
  close(fd);
  for (ssize_t i = 0; i < length; ++i) {
    if (AsciiUpper(text[i]) == drive) return true;
  }
  return false;
}

// Every short name made, and every name kept as its own, begins with the
// first two characters of its group and ends in its extension.
std::string ShortNameGroup(const std::string& name) {
  std::string base;
  std::string extension;
  if (IsShortNameAsIs(name)) {
    const size_t dot = name.find('.');
    base = UpperAscii(name.substr(0, dot));
    extension = dot == std::string::npos ? std::string() : UpperAscii(name.substr(dot + 1));
  } else {
    ShortNameBasis(name, &base, &extension);
    base = (base.empty() ? std::string("_") : base) + "~";
  }
  return base.substr(0, 2) + "." + extension;
}

std::string FindByShortName(int dir, const std::string& name) {
  if (!IsShortNameAsIs(name)) return std::string();
  const std::vector<std::string> names = ListGroup(dir, ShortNameGroup(name));
  const std::vector<std::string> shortNames = MakeShortNames(names);
  for (size_t i = 0; i < names.size(); ++i) {
    if (!shortNames[i].empty() && EqualIgnoringAsciiCase(shortNames[i], name)) return names[i];
  }
  return std::string();
}

std::string ShortNameIn(int dir, const std::string& hostName) {
  if (IsShortNameAsIs(hostName)) return hostName;
  const std::vector<std::string> names = ListGroup(dir, ShortNameGroup(hostName));
  const std::vector<std::string> shortNames = MakeShortNames(names);
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == hostName) return shortNames[i];
  }
  return std::string();
}
