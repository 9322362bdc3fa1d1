// Files in use: locked by another process, or the running program's own image.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "machine_folder.h"
#include "win32.h"

extern char** environ;

namespace {

enum class Lock { FlockExclusive, FlockShared, FcntlWrite, FcntlRead, OpenFileWrite };

bool TakeLock(int fd, Lock lock) {
  struct flock range = {};
  range.l_whence = SEEK_SET;
  switch (lock) {
    case Lock::FlockExclusive: return flock(fd, LOCK_EX) == 0;
    case Lock::FlockShared: return flock(fd, LOCK_SH) == 0;
    case Lock::FcntlWrite: range.l_type = F_WRLCK; return fcntl(fd, F_SETLK, &range) == 0;
    case Lock::FcntlRead: range.l_type = F_RDLCK; return fcntl(fd, F_SETLK, &range) == 0;
    case Lock::OpenFileWrite: range.l_type = F_WRLCK; return fcntl(fd, F_OFD_SETLK, &range) == 0;
  }
  return false;
}

// A child process that holds a lock on a file until it is let go.
class LockHolder {
 public:
  LockHolder(const std::string& hostPath, Lock lock) {
    int ready[2];
    int release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) return;
    child_ = fork();
    if (child_ == 0) {
      close(ready[0]);
      close(release[1]);
      const int fd = open(hostPath.c_str(), O_RDWR);
      const char locked = fd >= 0 && TakeLock(fd, lock) ? 'y' : 'n';
      if (write(ready[1], &locked, 1) != 1) _exit(1);
      char ignored;
      while (read(release[0], &ignored, 1) > 0) {
      }
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char locked = 'n';
    locked_ = read(ready[0], &locked, 1) == 1 && locked == 'y';
    close(ready[0]);
  }

  ~LockHolder() { LetGo(); }

  bool locked() const { return locked_; }

  void LetGo() {
    if (release_ >= 0) close(release_);
    release_ = -1;
    if (child_ > 0) waitpid(child_, nullptr, 0);
    child_ = -1;
  }

 private:
  pid_t child_ = -1;
  int release_ = -1;
  bool locked_ = false;
};

TEST(FileInUseTest, ALockOfAnotherProcessRefusesDeletion) {
  const struct {
    const char* name;
    Lock lock;
  } cases[] = {
      {"flock exclusive", Lock::FlockExclusive},
      {"flock shared", Lock::FlockShared},
      {"fcntl write", Lock::FcntlWrite},
      {"fcntl read", Lock::FcntlRead},
      {"open file description", Lock::OpenFileWrite},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    MachineFolder machine;
    machine.AddFile("C:\\Apps\\Marlith\\data\\pic01.rgb");
    LockHolder holder(machine.HostPath("C:\\Apps\\Marlith\\data\\pic01.rgb"), row.lock);
    ASSERT_TRUE(holder.locked());

    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(DeleteFileA("C:\\Apps\\Marlith\\data\\pic01.rgb"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_TRUE(machine.Exists("C:\\Apps\\Marlith\\data\\pic01.rgb"));

    holder.LetGo();
    EXPECT_TRUE(DeleteFileA("C:\\Apps\\Marlith\\data\\pic01.rgb"));
    EXPECT_FALSE(machine.Exists("C:\\Apps\\Marlith\\data\\pic01.rgb"));
  }
}

// Runs a copy of the probe program at programPath, which deletes target;
// its exit status is the Windows error code.
int RunProbe(const std::string& programPath, const char* target) {
  char* const argv[] = {const_cast<char*>(programPath.c_str()), const_cast<char*>(target), nullptr};
  pid_t child;
  if (posix_spawn(&child, programPath.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(FileInUseTest, TheRunningImageIsNotDeleted) {
  MachineFolder machine;
  const std::string image = machine.HostPath("C:\\Apps\\Marlith\\marlun.exe");
  machine.AddFile("C:\\Apps\\Marlith\\marlun.exe");
  std::filesystem::copy_file(OWN_IMAGE_PROBE, image,
                             std::filesystem::copy_options::overwrite_existing);
  ASSERT_EQ(chmod(image.c_str(), 0755), 0);
  machine.AddFile("C:\\Apps\\Marlith\\marlsd.exe");

  EXPECT_EQ(RunProbe(image, "C:\\Apps\\Marlith\\marlun.exe"), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(machine.Exists("C:\\Apps\\Marlith\\marlun.exe"));
  // The same program deletes a file that is not its image, and a program
  // that is not running can be deleted.
  EXPECT_EQ(RunProbe(image, "C:\\Apps\\Marlith\\marlsd.exe"), 0);
  EXPECT_FALSE(machine.Exists("C:\\Apps\\Marlith\\marlsd.exe"));
  EXPECT_TRUE(DeleteFileA("C:\\Apps\\Marlith\\marlun.exe"));
}

}  // namespace
