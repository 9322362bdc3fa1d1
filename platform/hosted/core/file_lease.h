// The host's file leases, as the in-use checks and the kept registry parse
// take them: the one fcntl call that sets or lets go of a lease and the one
// that reads it, and the file systems on which a lease means what the
// stand-in relies on: the kernel keeps it for the whole file system and
// breaks it for every writer. A FUSE view (bindfs and the like) grants leases
// that writes below it never break, overlay's lower layers and network file
// systems are written by others the kernel never sees; there a lease is no
// answer. Each user's table of system calls points at these.
#ifndef MARLUN_HOSTED_CORE_FILE_LEASE_H
#define MARLUN_HOSTED_CORE_FILE_LEASE_H

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/statfs.h>

// fcntl F_SETLEASE: type F_RDLCK, F_WRLCK or F_UNLCK; 0 or -1 (errno).
// Safe in a signal handler.
inline int SetFileLease(int fd, int type) { return fcntl(fd, F_SETLEASE, type); }

// fcntl F_GETLEASE: the lease held on fd (F_RDLCK, F_WRLCK or F_UNLCK), or -1.
inline int FileLeaseOf(int fd) { return fcntl(fd, F_GETLEASE); }

// Whether a lease on a file of a file system of that type (statfs's f_type) counts.
constexpr bool LeaseCountsOn(long long fileSystemType) {
  return fileSystemType == EXT4_SUPER_MAGIC ||  // ext2, ext3 and ext4 share it
         fileSystemType == XFS_SUPER_MAGIC || fileSystemType == BTRFS_SUPER_MAGIC ||
         fileSystemType == TMPFS_MAGIC;
}

// Whether a lease on fd counts, its file system asked of fstatfs (the
// caller's table entry); false where that can't be told.
inline bool LeaseCountsFor(int fd, int (*fstatfs)(int fd, struct statfs* status)) {
  struct statfs fileSystem;
  return fstatfs(fd, &fileSystem) == 0 && LeaseCountsOn(static_cast<long long>(fileSystem.f_type));
}

#endif
