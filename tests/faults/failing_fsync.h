// fsync of registry.reg's new file or of its folder failing with EIO while a
// FailingFsync lives, through the registry's table of system calls.
#ifndef MARLUN_TESTS_FAULTS_FAILING_FSYNC_H
#define MARLUN_TESTS_FAULTS_FAILING_FSYNC_H

#include "registry_syscall_table.h"

enum class FsyncTarget { RegularFile, Directory };

class FailingFsync : public ScopedRegistrySyscalls {
 public:
  explicit FailingFsync(FsyncTarget target);
};

// How many fsync calls failed since the program started.
int FailedFsyncCount();

#endif
