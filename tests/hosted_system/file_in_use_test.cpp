// Files in use: locked, open, mapped or run by another process, the running
// program's own image, and directories that are a process's current directory.
#include "files/file_in_use.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/file_identity.h"
#include "core/file_lease.h"
#include "core/host_shortfall.h"
#include "machine_folder.h"
#include "temp_folder.h"
#include "win32.h"

extern char** environ;

namespace {

enum class Lock {
  FlockExclusive,
  FlockShared,
  FcntlWrite,
  FcntlRead,
  OpenFileWrite,
  OpenForReading,   // only a descriptor, no lock
  MappedAndClosed,  // a mapping whose descriptor is closed
  WriteLease,       // our own open for the probe would have to wait
  NameOnly,         // an O_PATH descriptor: it only names the file
  CurrentDirectory,
};

bool TakeLock(const std::string& hostPath, Lock lock) {
  if (lock == Lock::CurrentDirectory) return chdir(hostPath.c_str()) == 0;
  if (lock == Lock::NameOnly) return open(hostPath.c_str(), O_PATH) >= 0;
  const bool reading = lock == Lock::OpenForReading || lock == Lock::WriteLease;
  const int fd = open(hostPath.c_str(), reading ? O_RDONLY : O_RDWR);
  if (fd < 0) return false;
  struct flock range = {};
  range.l_whence = SEEK_SET;
  switch (lock) {
    case Lock::FlockExclusive: return flock(fd, LOCK_EX) == 0;
    case Lock::FlockShared: return flock(fd, LOCK_SH) == 0;
    case Lock::FcntlWrite: range.l_type = F_WRLCK; return fcntl(fd, F_SETLK, &range) == 0;
    case Lock::FcntlRead: range.l_type = F_RDLCK; return fcntl(fd, F_SETLK, &range) == 0;
    case Lock::OpenFileWrite: range.l_type = F_WRLCK; return fcntl(fd, F_OFD_SETLK, &range) == 0;
    case Lock::OpenForReading: return true;
    case Lock::MappedAndClosed:
      return mmap(nullptr, 1, PROT_READ, MAP_SHARED, fd, 0) != MAP_FAILED && close(fd) == 0;
    case Lock::WriteLease:
      // Its break is signalled to the holder: ignored, the lease kept.
      return signal(SIGIO, SIG_IGN) != SIG_ERR && SetFileLease(fd, F_WRLCK) == 0;
    case Lock::NameOnly:
    case Lock::CurrentDirectory: break;
  }
  return false;
}

// A child process that holds a file (a lock, a descriptor, a mapping) or a
// directory (as its current directory) until it is let go.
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
      const char locked = TakeLock(hostPath, lock) ? 'y' : 'n';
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

// Where the kernel takes no lease (a file system without leases, a file of
// another user), /proc is scanned instead: both ways must find the same uses.
int NoLease(int, int) {
  errno = EINVAL;
  return -1;
}

class InUseWays : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    saved_ = g_inUseHostCalls;
    if (!GetParam()) g_inUseHostCalls.setLease = NoLease;
  }
  void TearDown() override { g_inUseHostCalls = saved_; }

  InUseHostCalls saved_ = {};
};

TEST_P(InUseWays, AFileAnotherProcessHoldsIsNotDeleted) {
  const struct {
    const char* name;
    Lock lock;
  } cases[] = {
      {"flock exclusive", Lock::FlockExclusive},
      {"flock shared", Lock::FlockShared},
      {"fcntl write", Lock::FcntlWrite},
      {"fcntl read", Lock::FcntlRead},
      {"open file description", Lock::OpenFileWrite},
      {"open for reading", Lock::OpenForReading},
      {"mapped, descriptor closed", Lock::MappedAndClosed},
      {"a write lease", Lock::WriteLease},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    MachineFolder machine;
    machine.AddFile("C:\\Apps\\Marlith\\data\\pic01.rgb");
    LockHolder holder(machine.HostPath("C:\\Apps\\Marlith\\data\\pic01.rgb"), row.lock);
    ASSERT_TRUE(holder.locked());
    // A file we could not open (another user's, when not root) is asked of /proc.
    struct stat status;
    ASSERT_EQ(stat(machine.HostPath("C:\\Apps\\Marlith\\data\\pic01.rgb").c_str(), &status), 0);
    EXPECT_EQ(FileInUseError(-1, status), static_cast<DWORD>(ERROR_SHARING_VIOLATION));

    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(DeleteFileA("C:\\Apps\\Marlith\\data\\pic01.rgb"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_TRUE(machine.Exists("C:\\Apps\\Marlith\\data\\pic01.rgb"));

    holder.LetGo();
    EXPECT_TRUE(DeleteFileA("C:\\Apps\\Marlith\\data\\pic01.rgb"));
    EXPECT_FALSE(machine.Exists("C:\\Apps\\Marlith\\data\\pic01.rgb"));
  }
}

TEST_P(InUseWays, AnotherProcessesCurrentDirectoryIsNotRemoved) {
  MachineFolder machine;
  machine.AddDirectory("C:\\Apps\\Marlith\\doc");
  LockHolder holder(machine.HostPath("C:\\Apps\\Marlith\\doc"), Lock::CurrentDirectory);
  ASSERT_TRUE(holder.locked());
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(RemoveDirectoryA("C:\\Apps\\Marlith\\doc"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_TRUE(machine.Exists("C:\\Apps\\Marlith\\doc"));
  holder.LetGo();
  EXPECT_TRUE(RemoveDirectoryA("C:\\Apps\\Marlith\\doc"));
}

// Another process's running image: a copy of a program that waits on a pipe.
TEST_P(InUseWays, AnotherProcessesImageIsNotDeleted) {
  MachineFolder machine;
  const std::string image = machine.HostPath("C:\\Apps\\Marlith\\marlith.exe");
  machine.AddFile("C:\\Apps\\Marlith\\marlith.exe");
  std::filesystem::copy_file("/bin/cat", image, std::filesystem::copy_options::overwrite_existing);
  ASSERT_EQ(chmod(image.c_str(), 0755), 0);
  int input[2];
  ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
  char* const argv[] = {const_cast<char*>(image.c_str()), nullptr};
  pid_t child = -1;
  ASSERT_EQ(posix_spawn(&child, image.c_str(), &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(input[0]);
  // Running once /proc shows the copy as its image (exec has replaced the
  // child), looked at every millisecond for up to 10 s.
  struct stat copy;
  struct stat running;
  ASSERT_EQ(stat(image.c_str(), &copy), 0);
  const std::string exe = "/proc/" + std::to_string(child) + "/exe";
  for (int looks = 0; stat(exe.c_str(), &running) != 0 || !SameFile(running, copy); ++looks) {
    if (looks == 10000) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
      FAIL() << "the copy never ran";
    }
    usleep(1000);
  }

  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(DeleteFileA("C:\\Apps\\Marlith\\marlith.exe"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(machine.Exists("C:\\Apps\\Marlith\\marlith.exe"));
  close(input[1]);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  EXPECT_TRUE(DeleteFileA("C:\\Apps\\Marlith\\marlith.exe"));
}

// A descriptor that only names the file (O_PATH) takes no part in sharing,
// as an open for attributes alone on Windows: both ways let the file go.
TEST_P(InUseWays, AFileOnlyNamedByAnotherProcessIsDeleted) {
  MachineFolder machine;
  machine.AddFile("C:\\Apps\\Marlith\\data\\pic01.rgb");
  LockHolder holder(machine.HostPath("C:\\Apps\\Marlith\\data\\pic01.rgb"), Lock::NameOnly);
  ASSERT_TRUE(holder.locked());
  EXPECT_TRUE(DeleteFileA("C:\\Apps\\Marlith\\data\\pic01.rgb")) << GetLastError();
  EXPECT_FALSE(machine.Exists("C:\\Apps\\Marlith\\data\\pic01.rgb"));
}

// Out of descriptors, no check can look: a file another process holds and a
// directory that is its current directory are refused at every limit, and
// a refusal for want of an answer is noted for the run's last line.
TEST_P(InUseWays, OutOfDescriptorsEveryHeldEntryIsRefused) {
  MachineFolder machine;
  machine.AddFile("C:\\Apps\\Marlith\\doc\\LICENSE");
  machine.AddDirectory("C:\\Apps\\Marlith\\data");
  LockHolder file(machine.HostPath("C:\\Apps\\Marlith\\doc\\LICENSE"), Lock::OpenForReading);
  LockHolder directory(machine.HostPath("C:\\Apps\\Marlith\\data"), Lock::CurrentDirectory);
  ASSERT_TRUE(file.locked() && directory.locked());
  // A limit counts descriptor numbers: the gaps below the highest are filled
  // first, so that exactly `spare` more can be opened.
  int top = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    top = std::max(top, std::stoi(entry.path().filename().string()));
  }
  std::vector<int> fillers;
  int fd = dup(STDIN_FILENO);
  for (; fd >= 0 && fd <= top; fd = dup(STDIN_FILENO)) fillers.push_back(fd);
  ASSERT_GE(fd, 0);
  fillers.push_back(fd);
  const int open = fd + 1;  // every number up to fd is in use
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  bool noted = false;
  for (int spare = 0; spare <= 8; ++spare) {
    SCOPED_TRACE("spare descriptors " + std::to_string(spare));
    ForgetUncheckedRows();
    struct rlimit limit = saved;
    limit.rlim_cur = static_cast<rlim_t>(open + spare);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    const BOOL deleted = DeleteFileA("C:\\Apps\\Marlith\\doc\\LICENSE");
    const BOOL removed = RemoveDirectoryA("C:\\Apps\\Marlith\\data");
    noted = noted || AnyUncheckedRow();
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_FALSE(deleted);
    EXPECT_FALSE(removed);
    ASSERT_TRUE(machine.Exists("C:\\Apps\\Marlith\\doc\\LICENSE"));
    ASSERT_TRUE(machine.Exists("C:\\Apps\\Marlith\\data"));
  }
  EXPECT_TRUE(noted);
  ForgetUncheckedRows();
  for (int filler : fillers) close(filler);
}

// A file system whose leases count for nothing (a FUSE view grants one that
// writes below it never break): /proc answers there.
int FuseFileSystem(int, struct statfs* status) {
  *status = {};
  status->f_type = FUSE_SUPER_MAGIC;
  return 0;
}
int LeaseAlwaysGranted(int, int) { return 0; }

// A held file is in use whichever check alone can tell: a lease on a file
// system that never breaks it counts for nothing (/proc answers there); a
// refused lease tells where /proc shows nothing; an flock tells where neither
// a lease nor /proc can (a holder in another namespace of processes).
TEST(FileInUseTest, AHeldFileIsInUseWhereOneCheckAloneTells) {
  const struct {
    const char* name;
    bool fuse;       // the file system grants leases that no write breaks
    bool emptyProc;  // /proc shows no process
    bool noLease;    // no lease can be had
    Lock lock;
  } cases[] = {
      {"a lease that never breaks counts for nothing", true, false, false, Lock::OpenForReading},
      {"a refused lease where /proc shows nothing", false, true, false, Lock::OpenForReading},
      {"an flock where nothing else tells", false, true, true, Lock::FlockShared},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const InUseHostCalls saved = g_inUseHostCalls;
    const TempFolder emptyProc("marlun-proc-");
    if (row.fuse) {
      g_inUseHostCalls.fstatfs = FuseFileSystem;
      g_inUseHostCalls.setLease = LeaseAlwaysGranted;
    }
    if (row.emptyProc) g_inUseHostCalls.procFolder = emptyProc.Path().c_str();
    if (row.noLease) g_inUseHostCalls.setLease = NoLease;
    MachineFolder machine;
    machine.AddFile("C:\\Apps\\Marlith\\doc\\LICENSE");
    {
      LockHolder holder(machine.HostPath("C:\\Apps\\Marlith\\doc\\LICENSE"), row.lock);
      ASSERT_TRUE(holder.locked());
      SetLastError(ERROR_SUCCESS);
      EXPECT_FALSE(DeleteFileA("C:\\Apps\\Marlith\\doc\\LICENSE"));
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    }
    // Let go, the file is free again where a lease can answer.
    if (!row.noLease) {
      EXPECT_TRUE(DeleteFileA("C:\\Apps\\Marlith\\doc\\LICENSE"));
    }
    g_inUseHostCalls = saved;
  }
}

// A stand-in fstatfs that answers the type of the row being tried.
long long g_fileSystemType = 0;
int FileSystemOfTheRow(int, struct statfs* status) {
  *status = {};
  status->f_type = static_cast<decltype(status->f_type)>(g_fileSystemType);
  return 0;
}
int FileSystemUnknown(int, struct statfs*) {
  errno = EIO;
  return -1;
}

TEST(FileInUseTest, LeasesCountOnlyOnFileSystemsThatBreakThemForEveryWriter) {
  const struct {
    const char* name;
    long long type;
    bool counts;
  } cases[] = {
      {"ext4", EXT4_SUPER_MAGIC, true},   {"xfs", XFS_SUPER_MAGIC, true},
      {"btrfs", BTRFS_SUPER_MAGIC, true}, {"tmpfs", TMPFS_MAGIC, true},
      {"fuse", FUSE_SUPER_MAGIC, false},  {"overlay", OVERLAYFS_SUPER_MAGIC, false},
      {"nfs", NFS_SUPER_MAGIC, false},    {"smb2", SMB2_SUPER_MAGIC, false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(LeaseCountsOn(row.type), row.counts);
    g_fileSystemType = row.type;
    EXPECT_EQ(LeaseCountsFor(0, FileSystemOfTheRow), row.counts);
  }
  // A file system that can't be told counts for nothing.
  g_fileSystemType = EXT4_SUPER_MAGIC;
  EXPECT_FALSE(LeaseCountsFor(0, FileSystemUnknown));
}

// The one lease call of the stand-in sets a lease that the one read of it
// finds, and lets it go again.
TEST(FileInUseTest, TheLeaseCallsSetAndReadOneLease) {
  const TempFolder folder("marlun-lease-");
  const std::string path = folder.Path() + "/leased";
  std::ofstream(path) << "a";
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  if (!LeaseCountsFor(fd, ::fstatfs)) {
    close(fd);
    GTEST_SKIP() << "no lease counts on this file system";
  }
  EXPECT_EQ(FileLeaseOf(fd), F_UNLCK);
  ASSERT_EQ(SetFileLease(fd, F_RDLCK), 0) << strerror(errno);
  EXPECT_EQ(FileLeaseOf(fd), F_RDLCK);
  EXPECT_EQ(SetFileLease(fd, F_UNLCK), 0);
  EXPECT_EQ(FileLeaseOf(fd), F_UNLCK);
  EXPECT_EQ(SetFileLease(-1, F_RDLCK), -1);
  EXPECT_EQ(FileLeaseOf(-1), -1);
  close(fd);
}

// The probe's own lease, broken by another process's open while it stands:
// the break's signal must not end the program (SIGIO's default would).
std::string g_breakPath;
int LeaseBrokenAtOnce(int fd, int type) {
  const int result = SetFileLease(fd, type);
  if (result == 0 && type == F_WRLCK) {
    const pid_t child = fork();
    if (child == 0) {
      const int opened = open(g_breakPath.c_str(), O_RDONLY | O_NONBLOCK);
      _exit(opened < 0 && errno == EWOULDBLOCK ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
  }
  return result;
}

TEST(FileInUseTest, ABreakOfTheProbesLeaseEndsNothing) {
  MachineFolder machine;
  machine.AddFile("C:\\Apps\\Marlith\\doc\\LICENSE");
  g_breakPath = machine.HostPath("C:\\Apps\\Marlith\\doc\\LICENSE");
  EXPECT_EXIT(
      {
        signal(SIGIO, SIG_DFL);
        g_inUseHostCalls.setLease = LeaseBrokenAtOnce;
        DeleteFileA("C:\\Apps\\Marlith\\doc\\LICENSE");
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// A FUSE file system whose server never answers: every request to it waits.
// Mounted with a /dev/fuse descriptor no one reads; a forced unmount aborts
// the connection, which ends the wait of any request.
class StalledFuse {
 public:
  explicit StalledFuse(const std::string& point) : point_(point) {
    device_ = open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (device_ < 0) {
      problem_ = "no /dev/fuse";
      return;
    }
    const std::string options =
        "fd=" + std::to_string(device_) + ",rootmode=40000,user_id=0,group_id=0,allow_other";
    if (mount("marlun-stalled", point.c_str(), "fuse", MS_NOSUID | MS_NODEV, options.c_str()) !=
        0) {
      problem_ = std::string("mount: ") + strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~StalledFuse() {
    Abort();
    if (mounted_) umount2(point_.c_str(), MNT_DETACH);
  }
  void Abort() {
    const int device = device_.exchange(-1);
    if (device < 0) return;
    if (mounted_) umount2(point_.c_str(), MNT_FORCE);
    close(device);
  }
  bool Aborted() const { return device_ < 0; }
  const std::string& Problem() const { return problem_; }

 private:
  std::string point_;
  std::atomic<int> device_{-1};
  bool mounted_ = false;
  std::string problem_;
};

// Another process holds a folder of a FUSE file system that never answers:
// the in-use check of an unrelated file must not wait on it. A guard aborts
// the stalled file system after 20 s, so that a fault fails the test instead
// of hanging it.
TEST(FileInUseTest, AStalledFileSystemOfAnotherProcessStallsNothing) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a FUSE file system";
  const TempFolder point("marlun-fuse-");
  StalledFuse fuse(point.Path());
  if (!fuse.Problem().empty()) GTEST_SKIP() << "no FUSE file system to stall: " << fuse.Problem();
  LockHolder holder(point.Path(), Lock::NameOnly);
  ASSERT_TRUE(holder.locked());
  const InUseHostCalls saved = g_inUseHostCalls;
  g_inUseHostCalls.setLease = NoLease;  // so that every process's descriptors are looked at
  MachineFolder machine;
  machine.AddFile("C:\\Apps\\Marlith\\doc\\LICENSE");
  machine.AddDirectory("C:\\Apps\\Marlith\\data");
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  std::thread guard([&] {
    std::unique_lock<std::mutex> hold(mutex);
    if (!done.wait_for(hold, std::chrono::seconds(20), [&] { return finished; })) fuse.Abort();
  });
  const BOOL deleted = DeleteFileA("C:\\Apps\\Marlith\\doc\\LICENSE");
  const BOOL removed = RemoveDirectoryA("C:\\Apps\\Marlith\\data");
  {
    std::lock_guard<std::mutex> hold(mutex);
    finished = true;
  }
  done.notify_one();
  guard.join();
  g_inUseHostCalls = saved;
  EXPECT_FALSE(fuse.Aborted()) << "the check waited on the stalled file system";
  EXPECT_TRUE(deleted);
  EXPECT_TRUE(removed);
}

// A /proc of the test's own making: what each field of fdinfo, mountinfo and
// maps means, and a process that is gone.
class MadeProc {
 public:
  void Write(const std::string& relative, const std::string& text) const {
    std::filesystem::create_directories(
        std::filesystem::path(Path() + "/" + relative).parent_path());
    std::ofstream(Path() + "/" + relative) << text;
  }
  const std::string& Path() const { return folder_.Path(); }

 private:
  TempFolder folder_{"marlun-proc-"};
};

TEST(FileInUseTest, TheScanReadsWhatProcSays) {
  struct stat file = {};
  file.st_dev = makedev(8, 1);
  file.st_ino = 777;
  const std::string mounts =
      "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
      "22 21 8:2 / /other rw - ext4 /dev/sda2 rw\n";
  const struct {
    const char* name;
    std::string fdinfo;  // of descriptor 3, "" for none
    std::string maps;
    bool open;
    bool mapped;
  } cases[] = {
      {"open on the file's mount", "pos:\t0\nflags:\t0100000\nmnt_id:\t21\nino:\t777\n", "", true,
       false},
      {"the same inode on another device", "pos:\t0\nflags:\t02\nmnt_id:\t22\nino:\t777\n", "",
       false, false},
      {"another inode", "pos:\t0\nflags:\t02\nmnt_id:\t21\nino:\t778\n", "", false, false},
      {"only named (O_PATH)", "pos:\t0\nflags:\t012100000\nmnt_id:\t21\nino:\t777\n", "", false,
       false},
      {"mapped", "", "7f00-7f01 r--s 00000000 08:01 777 /x\n", false, true},
      {"mapped, other minor", "", "7f00-7f01 r--s 00000000 08:02 777 /x\n", false, false},
      {"mapped, other major", "", "7f00-7f01 r--s 00000000 09:01 777 /x\n", false, false},
  };
  const InUseHostCalls saved = g_inUseHostCalls;
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const MadeProc proc;
    proc.Write("4242/mountinfo", mounts);
    proc.Write("4242/maps", row.maps);
    std::filesystem::create_directories(proc.Path() + "/4242/fdinfo");
    if (!row.fdinfo.empty()) proc.Write("4242/fdinfo/3", row.fdinfo);
    g_inUseHostCalls.procFolder = proc.Path().c_str();
    const ProcessUse use = ScanProcesses(file, ScanFor{true, true, false});
    EXPECT_EQ(use.open, row.open);
    EXPECT_EQ(use.mapped, row.mapped);
    EXPECT_FALSE(use.unknown);
  }
  // A process gone while we looked counts for nothing; a /proc that can't be
  // listed makes the answer unknown.
  const MadeProc gone;
  std::filesystem::create_directories(gone.Path() + "/4242");
  g_inUseHostCalls.procFolder = gone.Path().c_str();
  EXPECT_FALSE(ScanProcesses(file, ScanFor{true, true, false}).unknown);
  g_inUseHostCalls.procFolder = "/nonexistent-proc";
  EXPECT_TRUE(ScanProcesses(file, ScanFor{true, true, false}).unknown);
  EXPECT_EQ(IsCurrentDirectoryOfAProcess(file), Seen::Unknown);
  g_inUseHostCalls = saved;
}

// A current directory is the same only on the same device.
TEST(FileInUseTest, ACurrentDirectoryCountsOnItsOwnDevice) {
  const TempFolder where("marlun-cwd-");
  const MadeProc proc;
  std::filesystem::create_directories(proc.Path() + "/4242");
  std::filesystem::create_directory_symlink(where.Path(), proc.Path() + "/4242/cwd");
  struct stat real;
  ASSERT_EQ(stat(where.Path().c_str(), &real), 0);
  struct stat otherDevice = real;
  otherDevice.st_dev = makedev(major(real.st_dev), minor(real.st_dev) + 1);
  const InUseHostCalls saved = g_inUseHostCalls;
  g_inUseHostCalls.procFolder = proc.Path().c_str();
  EXPECT_EQ(IsCurrentDirectoryOfAProcess(real), Seen::Yes);
  EXPECT_EQ(IsCurrentDirectoryOfAProcess(otherDevice), Seen::No);
  g_inUseHostCalls = saved;
}

INSTANTIATE_TEST_SUITE_P(LeaseAndProcessScan, InUseWays, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& way) {
                           return way.param ? "WriteLease" : "ProcessScan";
                         });

// What the lease, the text-busy open and the scan together mean.
TEST(FileInUseTest, TheErrorForEachStateOfAFile) {
  const struct {
    const char* name;
    LeaseAnswer lease;
    bool textBusy;
    ProcessUse use;
    DWORD expected;
  } cases[] = {
      {"lease granted", LeaseAnswer::Granted, false, {}, ERROR_SUCCESS},
      {"refused, runs", LeaseAnswer::Refused, true, {}, ERROR_ACCESS_DENIED},
      {"refused, image seen",
       LeaseAnswer::Refused,
       false,
       {false, false, true},
       ERROR_ACCESS_DENIED},
      {"refused, nothing seen", LeaseAnswer::Refused, false, {}, ERROR_SHARING_VIOLATION},
      {"no lease, open",
       LeaseAnswer::Unavailable,
       false,
       {true, false, false},
       ERROR_SHARING_VIOLATION},
      {"no lease, mapped",
       LeaseAnswer::Unavailable,
       false,
       {false, true, false},
       ERROR_SHARING_VIOLATION},
      {"no lease, runs", LeaseAnswer::Unavailable, true, {}, ERROR_ACCESS_DENIED},
      {"no lease, nothing seen", LeaseAnswer::Unavailable, false, {}, ERROR_SUCCESS},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(InUseErrorForFile(row.lease, row.textBusy, row.use), row.expected);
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
