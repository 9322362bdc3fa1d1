// A seam for faults of fsync: this test program's own fsync stands in for the
// C library's (the executable's definition is found first), and fails on the
// kind of file asked for while a FailingFsync lives.
#ifndef MARLUN_TESTS_FAULTS_FAILING_FSYNC_H
#define MARLUN_TESTS_FAULTS_FAILING_FSYNC_H

enum class FsyncTarget { RegularFile, Directory };

// While it lives, fsync of that kind of file fails with EIO.
class FailingFsync {
 public:
  explicit FailingFsync(FsyncTarget target);
  ~FailingFsync();
  FailingFsync(const FailingFsync&) = delete;
  FailingFsync& operator=(const FailingFsync&) = delete;
};

// How many fsync calls failed since the program started.
int FailedFsyncCount();

#endif
