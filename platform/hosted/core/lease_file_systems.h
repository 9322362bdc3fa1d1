// The file systems on which a lease means what the stand-in relies on: the
// kernel keeps it for the whole file system and breaks it for every writer.
// A FUSE view (bindfs and the like) grants leases that writes below it never
// break, overlay's lower layers and network file systems are written by
// others the kernel never sees; there a lease is no answer.
#ifndef MARLUN_HOSTED_CORE_LEASE_FILE_SYSTEMS_H
#define MARLUN_HOSTED_CORE_LEASE_FILE_SYSTEMS_H

#include <linux/magic.h>

// Whether a lease on a file of a file system of that type (statfs's f_type) counts.
constexpr bool LeaseCountsOn(long long fileSystemType) {
  return fileSystemType == EXT4_SUPER_MAGIC ||  // ext2, ext3 and ext4 share it
         fileSystemType == XFS_SUPER_MAGIC || fileSystemType == BTRFS_SUPER_MAGIC ||
         fileSystemType == TMPFS_MAGIC;
}

#endif
