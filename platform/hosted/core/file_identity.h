// Which file a status is of: its device and inode, the pair the host gives
// one file whatever name, hard link or descriptor reaches it. Two statuses are
// of the same file when both match; an inode alone says nothing across devices.
#ifndef MARLUN_HOSTED_CORE_FILE_IDENTITY_H
#define MARLUN_HOSTED_CORE_FILE_IDENTITY_H

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
};

constexpr bool operator==(const FileIdentity& a, const FileIdentity& b) {
  return a.device == b.device && a.inode == b.inode;
}
constexpr bool operator!=(const FileIdentity& a, const FileIdentity& b) { return !(a == b); }
// An order, for maps and sets of files.
constexpr bool operator<(const FileIdentity& a, const FileIdentity& b) {
  return a.device != b.device ? a.device < b.device : a.inode < b.inode;
}

inline FileIdentity IdentityOf(const struct stat& status) {
  return FileIdentity{status.st_dev, status.st_ino};
}
// statx gives the device as its major and minor numbers.
inline FileIdentity IdentityOf(const struct statx& status) {
  return FileIdentity{makedev(status.stx_dev_major, status.stx_dev_minor), status.stx_ino};
}

inline bool SameFile(const struct stat& a, const struct stat& b) {
  return IdentityOf(a) == IdentityOf(b);
}

#endif
