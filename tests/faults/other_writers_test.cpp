// Other programs changing registry.reg between marlun's calls, in the ways
// tools do: in place with the times put back, through a shared mapping under
// the lock, with the lock file removed and made anew. Each is staged (the
// other party acts at a known point), so a fault shows every time.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "child_process.h"
#include "core/file_identity.h"
#include "core/file_lease.h"
#include "file_text.h"
#include "folder_listing.h"
#include "machine_folder.h"
#include "registry_syscall_table.h"
#include "registry_test_calls.h"
#include "win32.h"

namespace {

const char kKey[] = "SOFTWARE\\Vendor";
const char kText[] =
    "Windows Registry Editor Version 5.00\r\n"
    "\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor]\r\n"
    "\"Keep\"=\"k\"\r\n"
    "\"Gone\"=\"g\"\r\n"
    "\"a1\"=\"1\"\r\n"
    "\"a2\"=\"2\"\r\n"
    "\"a3\"=\"3\"\r\n";

LONG DeleteValue(const char* name) { return DeleteValueOfKey(kKey, name); }

// Another tool's change of the same size, made in place: the bytes of from
// become to, and the file's times are put back as they were (touch -r,
// cp -p, rsync --inplace -t).
int RewriteInPlaceKeepingTimes(const std::string& path, const std::string& from,
                               const std::string& to) {
  struct stat before;
  if (stat(path.c_str(), &before) != 0) return 2;
  std::string text = ReadWholeFile(path);
  const size_t at = text.find(from);
  if (at == std::string::npos || from.size() != to.size()) return 3;
  text.replace(at, from.size(), to);
  const int fd = open(path.c_str(), O_WRONLY);
  if (fd < 0 || pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) {
    return 4;
  }
  const timespec times[2] = {before.st_atim, before.st_mtim};
  const int restored = futimens(fd, times);
  close(fd);
  return restored == 0 ? 0 : 5;
}

// Another tool that takes the lock and changes the file through a shared
// writable mapping, which moves neither of its times on many file systems.
int ChangeThroughMapping(const std::string& machine, const std::string& from,
                         const std::string& to) {
  const int lock = open((machine + "/registry.reg.lock").c_str(), O_RDWR | O_CREAT, 0644);
  if (lock < 0 || flock(lock, LOCK_EX) != 0) return 2;
  const int fd = open((machine + "/registry.reg").c_str(), O_RDWR);
  struct stat status;
  if (fd < 0 || fstat(fd, &status) != 0) return 3;
  const size_t size = static_cast<size_t>(status.st_size);
  char* bytes = static_cast<char*>(mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
  if (bytes == MAP_FAILED) return 4;
  char* found = static_cast<char*>(memmem(bytes, size, from.data(), from.size()));
  if (found == nullptr || from.size() != to.size()) return 5;
  memcpy(found, to.data(), to.size());
  munmap(bytes, size);
  close(fd);
  close(lock);
  return 0;
}

int FailLease(int, int) {
  errno = EAGAIN;
  return -1;
}

// Each other writer, after each kind of call of marlun's that keeps the parse:
// the next call sees the other's change, and marlun's later change keeps it.
TEST(OtherWriters, ChangesBetweenCallsAreNeverUndone) {
  enum class Writer { InPlaceTimesPutBack, MappingUnderTheLock };
  enum class Before { OwnChange, Read };
  struct Row {
    const char* name;
    Writer writer;
    Before before;
    bool leaseRefused;
  };
  const Row rows[] = {
      {"in place, times put back, after our change", Writer::InPlaceTimesPutBack, Before::OwnChange,
       false},
      {"in place, times put back, after a read", Writer::InPlaceTimesPutBack, Before::Read, false},
      {"through a mapping, after our change", Writer::MappingUnderTheLock, Before::OwnChange,
       false},
      {"through a mapping, after a read", Writer::MappingUnderTheLock, Before::Read, false},
      {"in place, where no lease can be taken", Writer::InPlaceTimesPutBack, Before::OwnChange,
       true},
      {"through a mapping, where no lease can be taken", Writer::MappingUnderTheLock,
       Before::OwnChange, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScopedRegistrySyscalls syscalls;
    if (row.leaseRefused) g_registrySyscalls.setLease = FailLease;
    MachineFolder machine;
    machine.WriteRegistry(kText);
    const std::string path = machine.Root() + "/registry.reg";
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    if (row.before == Before::OwnChange) {
      ASSERT_EQ(RegDeleteValueA(key, "a3"), ERROR_SUCCESS);
    }
    // The other tool renames a1 to b1 and a2 to b2, each of the same size.
    const int changed = RunInChild([&] {
      return row.writer == Writer::InPlaceTimesPutBack
                 ? RewriteInPlaceKeepingTimes(path, "\"a1\"", "\"b1\"")
                 : ChangeThroughMapping(machine.Root(), "\"a1\"", "\"b1\"");
    });
    ASSERT_EQ(changed, 0);
    EXPECT_EQ(RegDeleteValueA(key, "a1"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RunInChild([&] {
                return row.writer == Writer::InPlaceTimesPutBack
                           ? RewriteInPlaceKeepingTimes(path, "\"a2\"", "\"b2\"")
                           : ChangeThroughMapping(machine.Root(), "\"a2\"", "\"b2\"");
              }),
              0);
    EXPECT_EQ(RegDeleteValueA(key, "Gone"), ERROR_SUCCESS);
    RegCloseKey(key);
    const std::string now = machine.ReadRegistry();
    EXPECT_NE(now.find("\"b1\"=\"1\""), std::string::npos) << now;
    EXPECT_NE(now.find("\"b2\"=\"2\""), std::string::npos) << now;
    EXPECT_EQ(now.find("\"Gone\""), std::string::npos) << now;
    EXPECT_NE(now.find("\"Keep\""), std::string::npos) << now;
  }
}

// Whether the process has a descriptor open on that file.
bool HoldsFileOpen(pid_t pid, FileIdentity file) {
  const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
  DIR* fds = opendir(folder.c_str());
  bool holds = false;
  while (fds != nullptr && !holds) {
    const dirent* entry = readdir(fds);
    if (entry == nullptr) break;
    struct stat status;
    holds = entry->d_name[0] != '.' && stat((folder + "/" + entry->d_name).c_str(), &status) == 0 &&
            IdentityOf(status) == file;
  }
  if (fds != nullptr) closedir(fds);
  return holds;
}

// Waits until the child holds the file open, or has ended; false then.
bool WaitUntilHolding(pid_t child, FileIdentity file) {
  for (;;) {
    if (HoldsFileOpen(child, file)) return true;
    if (waitpid(child, nullptr, WNOHANG) != 0) return false;
    const timespec pause = {0, 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
}

FileIdentity IdentityOf(int fd) {
  struct stat status;
  return fstat(fd, &status) == 0 ? IdentityOf(status) : FileIdentity();
}

// A tool that holds the lock removes the lock file and makes it anew (a
// common habit) while marlun waits for the old one; another tool then locks
// the new file. marlun's change must wait for that tool, not go beside it.
TEST(OtherWriters, ALockFileMadeAnewWhileWaitingIsWaitedFor) {
  MachineFolder machine;
  machine.WriteRegistry(kText);
  const std::string lockPath = machine.Root() + "/registry.reg.lock";
  const int oldLock = open(lockPath.c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(oldLock, 0);
  int ready[2];
  int go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  // marlun opens the key, then deletes the value: that change's lock is the
  // one the tool makes anew.
  const pid_t marlun = StartInChild([&] {
    close(oldLock);  // the inherited descriptor would share this process's lock
    alarm(20);
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return 2;
    char byte = 'r';
    if (write(ready[1], &byte, 1) != 1 || read(go[0], &byte, 1) != 1) return 3;
    return RegDeleteValueA(key, "Gone") == ERROR_SUCCESS ? 0 : 1;
  });
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  ASSERT_EQ(flock(oldLock, LOCK_EX), 0);
  ASSERT_EQ(write(go[1], &byte, 1), 1);
  ASSERT_TRUE(WaitUntilHolding(marlun, IdentityOf(oldLock))) << "marlun waits on the old lock";
  ASSERT_EQ(unlink(lockPath.c_str()), 0);
  const int newLock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
  ASSERT_GE(newLock, 0);
  ASSERT_EQ(flock(newLock, LOCK_EX), 0);
  close(oldLock);
  // marlun now either waits on the new lock or, wrongly, went ahead.
  const bool waits = WaitUntilHolding(marlun, IdentityOf(newLock));
  EXPECT_TRUE(waits) << "marlun changed the file beside the holder of the new lock";
  // The holder of the new lock makes its change from what it read.
  const std::string read = machine.ReadRegistry();
  const std::string temp = machine.Root() + "/tool.tmp";
  std::ofstream(temp, std::ios::binary) << read << "\"Tool\"=\"t\"\r\n";
  ASSERT_EQ(rename(temp.c_str(), (machine.Root() + "/registry.reg").c_str()), 0);
  close(newLock);
  EXPECT_EQ(WaitForChild(marlun), 0);
  const std::string now = machine.ReadRegistry();
  EXPECT_NE(now.find("\"Tool\"=\"t\""), std::string::npos) << now;
  EXPECT_EQ(now.find("\"Gone\""), std::string::npos) << "marlun's deletion was lost:\n" << now;
}

int FailLink(int, const char*, int, const char*, int) {
  errno = EPERM;
  return -1;
}

// Where the file system has no hard links, the old file can't be kept under a
// second name until the folder is flushed: the change still goes through.
TEST(OtherWriters, ChangesGoThroughWithoutHardLinks) {
  ScopedRegistrySyscalls syscalls;
  g_registrySyscalls.linkat = FailLink;
  MachineFolder machine;
  machine.WriteRegistry(kText);
  EXPECT_EQ(DeleteValue("Gone"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, kKey), ERROR_SUCCESS);
  EXPECT_EQ(machine.ReadRegistry(),
            "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\r\n");
  EXPECT_EQ(FolderEntries(machine.Root()),
            (std::set<std::string>{"drive_c", "registry.reg", "registry.reg.lock"}));
}

}  // namespace

namespace {

constexpr uid_t kNobody = 65534;

// A user who may not write registry.reg, or the folder it is replaced in, is
// refused full access as for a read-only file, and the file keeps its owner;
// where both may be written, the change goes through.
TEST(RunningUser, FullAccessOnlyWhereTheUserMayWrite) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  struct Row {
    const char* name;
    mode_t folderMode;
    uid_t fileOwner;
    mode_t fileMode;
    LONG fullAccess;
    uid_t ownerAfter;  // the user may not give the new file another's owner
  };
  const Row rows[] = {
      {"file of root's, folder of root's", 0755, 0, 0644, ERROR_ACCESS_DENIED, 0},
      {"file of root's in a folder anyone may write", 0777, 0, 0644, ERROR_ACCESS_DENIED, 0},
      {"the user's file in a folder of root's", 0755, kNobody, 0644, ERROR_ACCESS_DENIED, kNobody},
      {"the user's file in a folder anyone may write", 0777, kNobody, 0644, ERROR_SUCCESS, kNobody},
      {"file of root's anyone may write, in a folder anyone may write", 0777, 0, 0666,
       ERROR_SUCCESS, kNobody},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MachineFolder machine;
    machine.WriteRegistry(kText);
    const std::string path = machine.Root() + "/registry.reg";
    ASSERT_EQ(chmod(machine.Root().c_str(), row.folderMode), 0);
    ASSERT_EQ(chown(path.c_str(), row.fileOwner, row.fileOwner), 0);
    ASSERT_EQ(chmod(path.c_str(), row.fileMode), 0);
    std::ofstream(path + ".lock") << "";
    ASSERT_EQ(chmod((path + ".lock").c_str(), 0666), 0);
    const int answer = RunInChild([] {
      if (setgid(kNobody) != 0 || setuid(kNobody) != 0) return 90;
      HKEY key = nullptr;
      const LONG status = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_ALL_ACCESS, &key);
      if (key != nullptr) {
        if (RegDeleteValueA(key, "Gone") != ERROR_SUCCESS) return 91;
        RegCloseKey(key);
      }
      return status == ERROR_SUCCESS ? 0 : status == ERROR_ACCESS_DENIED ? 1 : 92;
    });
    EXPECT_EQ(answer, row.fullAccess == ERROR_SUCCESS ? 0 : 1);
    struct stat status;
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, row.ownerAfter);
    EXPECT_EQ(machine.ReadRegistry().find("Gone") == std::string::npos,
              row.fullAccess == ERROR_SUCCESS);
  }
}

// The set-user-ID, set-group-ID and sticky bits stay too.
TEST(RunningUser, ARewriteKeepsTheSpecialModeBits) {
  MachineFolder machine;
  machine.WriteRegistry(kText);
  const std::string path = machine.Root() + "/registry.reg";
  ASSERT_EQ(chmod(path.c_str(), 07640), 0);
  struct stat status;
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  const mode_t before = status.st_mode & 07777;
  EXPECT_EQ(DeleteValue("Gone"), ERROR_SUCCESS);
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, before);
  EXPECT_NE(before & 07000, 0u);
}

// An access list (POSIX ACL) as the kernel stores it in the attribute
// system.posix_acl_access: the owner rw-, user 1234 r--, the group r--, the
// mask r--, others ---.
std::string AccessListBytes() {
  struct Entry {
    uint16_t tag;
    uint16_t permissions;
    uint32_t id;
  };
  const uint32_t version = 2;
  const Entry entries[] = {
      {0x01, 6, ~0u}, {0x02, 4, 1234}, {0x04, 4, ~0u}, {0x10, 4, ~0u}, {0x20, 0, ~0u}};
  std::string bytes(reinterpret_cast<const char*>(&version), sizeof version);
  bytes.append(reinterpret_cast<const char*>(entries), sizeof entries);
  return bytes;
}

std::string Attribute(const std::string& path, const char* name) {
  char value[256];
  const ssize_t size = getxattr(path.c_str(), name, value, sizeof value);
  return size < 0 ? std::string() : std::string(value, static_cast<size_t>(size));
}

// A rewrite keeps the file's owner, mode, extended attributes and access list.
TEST(RunningUser, ARewriteKeepsOwnerModeAndAttributes) {
  MachineFolder machine;
  machine.WriteRegistry(kText);
  const std::string path = machine.Root() + "/registry.reg";
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  if (geteuid() == 0) {
    ASSERT_EQ(chown(path.c_str(), 1234, 4321), 0);
  }
  if (setxattr(path.c_str(), "user.marlun-test", "kept", 4, 0) != 0) {
    GTEST_SKIP() << "no user attributes here (" << strerror(errno) << ")";
  }
  const std::string accessList = AccessListBytes();
  const bool listed = setxattr(path.c_str(), "system.posix_acl_access", accessList.data(),
                               accessList.size(), 0) == 0;
  if (!listed) std::printf("no access lists here (%s): only attributes checked\n", strerror(errno));
  const std::string listedBefore = Attribute(path, "system.posix_acl_access");
  EXPECT_EQ(DeleteValue("Gone"), ERROR_SUCCESS);
  struct stat status;
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  if (geteuid() == 0) {
    EXPECT_EQ(status.st_uid, 1234u);
    EXPECT_EQ(status.st_gid, 4321u);
  }
  EXPECT_EQ(Attribute(path, "user.marlun-test"), "kept");
  if (listed) {
    EXPECT_FALSE(listedBefore.empty());
    EXPECT_EQ(Attribute(path, "system.posix_acl_access"), listedBefore);
  }
  EXPECT_EQ(machine.ReadRegistry().find("Gone"), std::string::npos);
}

}  // namespace

namespace {

int FuseFileSystem(int, struct statfs* status) {
  *status = {};
  status->f_type = FUSE_SUPER_MAGIC;
  return 0;
}
int LeaseGranted(int, int) { return 0; }
int LeaseStands(int) { return F_RDLCK; }

// A FUSE view grants a lease that writes made below it never break: there a
// standing lease proves nothing, and a change made in place is seen.
TEST(OtherWriters, ALeaseOnAFileSystemThatNeverBreaksItIsNotTrusted) {
  ScopedRegistrySyscalls syscalls;
  g_registrySyscalls.fstatfs = FuseFileSystem;
  g_registrySyscalls.setLease = LeaseGranted;
  g_registrySyscalls.getLease = LeaseStands;
  MachineFolder machine;
  machine.WriteRegistry(kText);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  ASSERT_EQ(RunInChild([&] {
              return RewriteInPlaceKeepingTimes(machine.Root() + "/registry.reg", "\"a1\"",
                                                "\"b1\"");
            }),
            0);
  EXPECT_EQ(RegDeleteValueA(key, "a1"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteValueA(key, "Gone"), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_NE(machine.ReadRegistry().find("\"b1\"=\"1\""), std::string::npos);
}

// Another tool's write lease on registry.reg, let go when its break comes: the
// call waits for it, as Windows waits for an oplock break, and goes through.
TEST(OtherWriters, AnotherProcesssLeaseIsWaitedForUntilItsBreak) {
  MachineFolder machine;
  machine.WriteRegistry(kText);
  const std::string path = machine.Root() + "/registry.reg";
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = StartInChild([&] {
    alarm(20);
    sigset_t breaks;
    sigemptyset(&breaks);
    sigaddset(&breaks, SIGIO);
    sigprocmask(SIG_BLOCK, &breaks, nullptr);
    const int fd = open(path.c_str(), O_RDWR);
    const char leased = fd >= 0 && SetFileLease(fd, F_WRLCK) == 0 ? 'y' : 'n';
    if (write(ready[1], &leased, 1) != 1 || leased != 'y') return 1;
    int signalNumber = 0;
    sigwait(&breaks, &signalNumber);  // the break: let the lease go
    SetFileLease(fd, F_UNLCK);
    return 0;
  });
  close(ready[1]);
  char leased = 'n';
  ASSERT_EQ(read(ready[0], &leased, 1), 1);
  close(ready[0]);
  ASSERT_EQ(leased, 'y');
  EXPECT_EQ(DeleteValue("Gone"), ERROR_SUCCESS);
  EXPECT_EQ(WaitForChild(holder), 0);
  EXPECT_EQ(machine.ReadRegistry().find("\"Gone\""), std::string::npos);
}

// Started with SIGIO blocked (a mask inherited from the parent), marlun still
// answers the break of its read lease: another tool's open does not wait.
TEST(OtherWriters, ABlockedSignalMaskStillAnswersLeaseBreaks) {
  MachineFolder machine;
  machine.WriteRegistry(kText);
  const std::string path = machine.Root() + "/registry.reg";
  int toChild[2];
  int fromChild[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(fromChild), 0);
  const pid_t marlun = StartInChild([&] {
    alarm(20);
    sigset_t breaks;
    sigemptyset(&breaks);
    sigaddset(&breaks, SIGIO);
    sigprocmask(SIG_BLOCK, &breaks, nullptr);
    HKEY key = nullptr;
    const char opened =
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS ? 'y'
                                                                                          : 'n';
    char go = 0;
    if (write(fromChild[1], &opened, 1) != 1 || read(toChild[0], &go, 1) != 1) return 1;
    // The break was signalled before "go" was written: it has been answered.
    const char done = 'd';
    if (write(fromChild[1], &done, 1) != 1 || read(toChild[0], &go, 1) != 1) return 2;
    RegCloseKey(key);
    return 0;
  });
  char answer = 'n';
  ASSERT_EQ(read(fromChild[0], &answer, 1), 1);
  ASSERT_EQ(answer, 'y');
  const int first = open(path.c_str(), O_WRONLY | O_NONBLOCK);
  const int firstError = errno;
  if (first >= 0) close(first);
  const char go = 'g';
  ASSERT_EQ(write(toChild[1], &go, 1), 1);
  ASSERT_EQ(read(fromChild[0], &answer, 1), 1);
  const int second = open(path.c_str(), O_WRONLY | O_NONBLOCK);
  const int secondError = errno;
  if (second >= 0) close(second);
  ASSERT_EQ(write(toChild[1], &go, 1), 1);
  EXPECT_EQ(WaitForChild(marlun), 0);
  // Leased at first, so the first open had to wait; let go after the break.
  EXPECT_TRUE(first < 0 && firstError == EWOULDBLOCK) << first << " " << firstError;
  EXPECT_GE(second, 0) << strerror(secondError);
}

}  // namespace

namespace {

// What a staged call of the registry's table does; one test at a time.
std::string g_registryPath;  // the file the staged calls act on
FileIdentity g_stagedFile;   // fstat of this file grows it
int (*g_realFstat)(int, struct stat*) = nullptr;
int (*g_realRenameat)(int, const char*, int, const char*) = nullptr;
std::string g_otherText;  // what another tool puts in place right after our rename

// fstat of registry.reg answers, and then the file grows: another tool
// appends between marlun's look at the size and its read.
int FstatThenGrow(int fd, struct stat* status) {
  const int answer = g_realFstat(fd, status);
  if (answer == 0 && IdentityOf(*status) == g_stagedFile) {
    g_stagedFile = FileIdentity();
    std::ofstream(g_registryPath, std::ios::binary | std::ios::app) << "\"New\"=\"n\"\r\n";
  }
  return answer;
}

int (*g_realFstatat)(int, const char*, struct stat*, int) = nullptr;

int FstatatFailing(int folder, const char* name, struct stat* status, int flags) {
  if (std::string(name) != "registry.reg") return g_realFstatat(folder, name, status, flags);
  errno = EIO;
  return -1;
}

// Our rename over registry.reg succeeds, and another tool at once renames
// its own file over it.
int RenameThenReplacedByAnother(int fromFolder, const char* from, int toFolder, const char* to) {
  const int answer = g_realRenameat(fromFolder, from, toFolder, to);
  if (answer == 0 && std::string(to) == "registry.reg" && !g_otherText.empty()) {
    const std::string other = g_registryPath + ".other";
    std::ofstream(other, std::ios::binary) << g_otherText;
    g_otherText.clear();
    rename(other.c_str(), g_registryPath.c_str());
  }
  return answer;
}

// The kept parse is compared byte for byte where no lease can be had: a file
// that grew after its size was taken is not the kept one, and marlun's
// change never drops what was appended.
TEST(OtherWriters, AFileThatGrowsWhileReadIsNotTheKeptOne) {
  ScopedRegistrySyscalls syscalls;
  g_registrySyscalls.setLease = FailLease;
  g_realFstat = syscalls.Real().fstat;
  g_registrySyscalls.fstat = FstatThenGrow;
  MachineFolder machine;
  // Exactly the size the bytes are compared in (1 MiB): the comparison's
  // reads end at the size, and only the look past it sees the growth.
  std::string text = kText;
  text += "; ";
  text += std::string((size_t{1} << 20) - text.size() - 2, 'x');
  text += "\r\n";
  machine.WriteRegistry(text);
  g_registryPath = machine.Root() + "/registry.reg";
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  struct stat status;
  ASSERT_EQ(stat(g_registryPath.c_str(), &status), 0);
  g_stagedFile = IdentityOf(status);
  const LONG first = RegDeleteValueA(key, "Gone");
  EXPECT_NE(first, ERROR_SUCCESS);  // the file changed under the read: the call fails
  EXPECT_EQ(RegDeleteValueA(key, "Gone"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueA(key, "New"), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(machine.ReadRegistry().find("\"Gone\""), std::string::npos);
}

// A registry.reg that can't be looked at is no missing file: the calls fail
// instead of answering from an empty registry.
TEST(OtherWriters, AFileThatCantBeLookedAtIsNotMissing) {
  ScopedRegistrySyscalls syscalls;
  MachineFolder machine;
  machine.WriteRegistry(kText);
  g_realFstatat = syscalls.Real().fstatat;
  g_registrySyscalls.fstatat = FstatatFailing;
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_ALL_ACCESS, &key), ERROR_CANTREAD);
}

// Another tool replaces registry.reg right after marlun's change: the kept
// parse, which follows marlun's own edit, is not bound to the other's file.
TEST(OtherWriters, AFileReplacedRightAfterOurChangeIsReadAnew) {
  ScopedRegistrySyscalls syscalls;
  g_realRenameat = syscalls.Real().renameat;
  g_registrySyscalls.renameat = RenameThenReplacedByAnother;
  MachineFolder machine;
  machine.WriteRegistry(kText);
  g_registryPath = machine.Root() + "/registry.reg";
  g_otherText = std::string(kText) + "\"OtherOnly\"=\"o\"\r\n";
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteValueA(key, "a3"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueA(key, "OtherOnly"), ERROR_SUCCESS);
  RegCloseKey(key);
}

}  // namespace
