// A folder bind-mounted read-only at another place for a scope, and unmounted
// when the scope ends. Needs the right to mount; Problem() says why not.
#ifndef MARLUN_TESTS_READ_ONLY_MOUNT_H
#define MARLUN_TESTS_READ_ONLY_MOUNT_H

#include <errno.h>
#include <sys/mount.h>

#include <cstring>
#include <string>

class ReadOnlyMount {
 public:
  ReadOnlyMount(const std::string& folder, const std::string& point) : point_(point) {
    if (mount(folder.c_str(), point.c_str(), nullptr, MS_BIND, nullptr) != 0) {
      problem_ = std::string("cannot bind-mount here (") + std::strerror(errno) + ")";
      return;
    }
    mounted_ = true;
    if (mount(nullptr, point.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
      problem_ = std::string("cannot remount read-only here (") + std::strerror(errno) + ")";
    }
  }
  ~ReadOnlyMount() {
    if (mounted_) umount2(point_.c_str(), MNT_DETACH);
  }
  ReadOnlyMount(const ReadOnlyMount&) = delete;
  ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;

  // Empty once the read-only mount stands.
  const std::string& Problem() const { return problem_; }

 private:
  std::string point_;
  std::string problem_;
  bool mounted_ = false;
};

#endif
