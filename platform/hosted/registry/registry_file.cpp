// Stands for the registry hive's storage: one export file in the machine
// folder, read whole and replaced whole.
#include "registry/registry_file.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "core/machine_root.h"
#include "core/termination_signals.h"

namespace {

const char kRegistryName[] = "registry.reg";
const char kLockName[] = "registry.reg.lock";
// Temp files are "registry.reg.~marlun-" + 16 hex digits + ".tmp": a name of
// our own, so that the clean-up never takes a file of the user's.
const char kTempPrefix[] = "registry.reg.~marlun-";
const char kTempSuffix[] = ".tmp";
constexpr size_t kTempDigits = 16;
constexpr size_t kCompareChunk = size_t{1} << 20;
constexpr long kLockPollNanoseconds = 5 * 1000 * 1000;

// How long after a change of registry.reg its times may still not tell the
// next change (a file system's clock ticks in steps of up to 10 ms).
constexpr long kTimestampTickNanoseconds = 20 * 1000 * 1000;

// The last parse, reused while registry.reg holds the same bytes. The file's
// identity and times vouch for that once its last change is older than a tick
// of the file system's clock at the moment the bytes were known to match, or
// while it still bears the modification time our own write gave it; else (and
// on file systems without fine times) the bytes are compared.
struct CachedRegistry {
  bool valid = false;
  bool parsed = false;
  bool marked = false;      // the file we wrote carries ownMark as its modification time
  struct stat status = {};  // of the file the bytes were known to match
  timespec matchedAt = {};  // when they were
  timespec ownMark = {};
  RegistryDocument doc;
};

CachedRegistry g_cache;  // the process's one parse of its machine's registry

// Lets the last parse go, memory included, before a new file is read.
void DropCache() {
  g_cache.valid = false;
  g_cache.parsed = false;
  g_cache.marked = false;
  std::string().swap(g_cache.doc.bytes);
  g_cache.doc.model = RegistryModel();
}

timespec RealNow() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

// A modification time for a file we write: odd nanoseconds, before the coarse
// clock the kernel stamps writes with. Any later write moves the time to at
// least that clock, and a file system with coarser times can't store it, so
// while the file still bears it exactly nobody has written to it since.
timespec OwnWriteMark() {
  timespec mark;
  clock_gettime(CLOCK_REALTIME_COARSE, &mark);
  mark.tv_nsec -= (mark.tv_nsec & 1) ? 2 : 1;
  if (mark.tv_nsec < 0) {
    mark.tv_nsec += 1000000000L;
    mark.tv_sec -= 1;
  }
  return mark;
}

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool BearsOwnMark(const CachedRegistry& cache) {
  return cache.marked && SameTime(cache.status.st_mtim, cache.ownMark);
}

bool SameFileState(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Whether a change made after the bytes matched would have moved the file's
// change time: its last change lies a whole tick before that moment. Times
// without nanoseconds come from a coarse file system and vouch for nothing.
bool TimesVouch(const CachedRegistry& cache) {
  const timespec& changed = cache.status.st_ctim;
  if (changed.tv_nsec == 0 && cache.status.st_mtim.tv_nsec == 0) return false;
  const long long changedNs = changed.tv_sec * 1000000000LL + changed.tv_nsec;
  const long long matchedNs = cache.matchedAt.tv_sec * 1000000000LL + cache.matchedAt.tv_nsec;
  return changedNs + kTimestampTickNanoseconds < matchedNs;
}

// Whether the open file holds exactly the cached bytes, read a chunk at a
// time so that no second copy of the file is made.
bool FileHoldsCachedBytes(int fd, size_t size) {
  const std::string& cached = g_cache.doc.bytes;
  if (!g_cache.valid || cached.size() != size) return false;
  static char chunk[kCompareChunk];
  size_t done = 0;
  while (done < size) {
    const ssize_t got = pread(fd, chunk, sizeof chunk, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0 || static_cast<size_t>(got) > size - done) return false;
    if (memcmp(chunk, cached.data() + done, static_cast<size_t>(got)) != 0) return false;
    done += static_cast<size_t>(got);
  }
  char extra;
  return pread(fd, &extra, 1, static_cast<off_t>(size)) == 0;  // the file did not grow
}

bool ReadWhole(int fd, size_t size, std::string* bytes) {
  // Asked of the allocator first, which answers instead of ending the process.
  void* room = malloc(size + 1);
  if (room == nullptr) return false;
  free(room);
  bytes->resize(size);
  size_t done = 0;
  while (done < size) {
    const ssize_t got = pread(fd, &(*bytes)[done], size - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  char extra;
  return pread(fd, &extra, 1, static_cast<off_t>(size)) == 0;  // the file did not grow under us
}

bool WriteWhole(int fd, const char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t put = write(fd, data + done, size - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

bool IsTempName(const char* name) {
  const size_t prefix = sizeof kTempPrefix - 1;
  if (strncmp(name, kTempPrefix, prefix) != 0) return false;
  for (size_t i = 0; i < kTempDigits; ++i) {
    const char c = name[prefix + i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return strcmp(name + prefix + kTempDigits, kTempSuffix) == 0;
}

// Temp files of changes that died before their rename. Called under the
// exclusive lock, so no live change can own one of them.
void RemoveStaleTempFiles(int root) {
  const int listFd = openat(root, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* folder = listFd >= 0 ? fdopendir(listFd) : nullptr;
  if (folder == nullptr) {
    if (listFd >= 0) close(listFd);
    return;
  }
  while (const dirent* entry = readdir(folder)) {
    struct stat status;
    if (!IsTempName(entry->d_name)) continue;
    if (fstatat(root, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(status.st_mode)) unlinkat(root, entry->d_name, 0);
  }
  closedir(folder);
}

// A fresh temp name: the prefix, 16 random hex digits, the suffix.
std::string NewTempName() {
  static const char kDigits[] = "0123456789abcdef";
  unsigned char random[kTempDigits / 2];
  if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    const unsigned long mix = static_cast<unsigned long>(clock()) ^ getpid();
    for (size_t i = 0; i < sizeof random; ++i)
      random[i] = static_cast<unsigned char>(mix >> (8 * i));
  }
  std::string name = kTempPrefix;
  for (unsigned char byte : random) {
    name += kDigits[byte >> 4];
    name += kDigits[byte & 15];
  }
  return name + kTempSuffix;
}

// Creates a new temp file beside registry.reg; its name in *name.
int CreateTempFile(int root, std::string* name) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    *name = NewTempName();
    const int fd =
        openat(root, name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// A second name of our own for registry.reg; false where the file system
// has no hard links (the old file then can't be put back).
bool KeepOldFile(int root, std::string* name) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    *name = NewTempName();
    if (linkat(root, kRegistryName, root, name->c_str(), 0) == 0) return true;
    if (errno != EEXIST) return false;
  }
  return false;
}

bool WriteRuns(int fd, const std::vector<TextRun>& runs) {
  for (const TextRun& run : runs) {
    if (!WriteWhole(fd, run.data, run.size)) return false;
  }
  return true;
}

// The temp file takes registry.reg's mode, and its owner where we may.
bool TakeOverFacts(int fd, const RegistryFileFacts& facts) {
  if (!facts.exists) return fchmod(fd, 0644) == 0;
  if (fchmod(fd, facts.status.st_mode & 07777) != 0) return false;
  return fchown(fd, facts.status.st_uid, facts.status.st_gid) == 0 || errno == EPERM;
}

void PauseForLock() {
  const timespec pause = {0, kLockPollNanoseconds};
  nanosleep(&pause, nullptr);
}

}  // namespace

RegistryLock::~RegistryLock() {
  if (fd_ >= 0) close(fd_);  // closing drops the flock
}

LONG RegistryLock::Acquire(bool exclusive) {
  const int root = MachineRootFd();
  if (root < 0) return ERROR_CANTOPEN;
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  fd_ = openat(root, kLockName, O_RDWR | O_CREAT | kFlags, 0644);
  if (fd_ < 0 && (errno == EACCES || errno == EROFS)) {
    const int createError = errno;
    fd_ = openat(root, kLockName, O_RDONLY | kFlags);
    if (fd_ < 0 && errno == ENOENT && createError == EROFS && !exclusive) return ERROR_SUCCESS;
  }
  struct stat status;
  if (fd_ < 0 || fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) {
    return ERROR_REGISTRY_IO_FAILED;
  }
  // Polled, so that a noted termination signal ends the wait within a pause.
  while (flock(fd_, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) return ERROR_REGISTRY_IO_FAILED;
    EndIfTerminationPending();
    PauseForLock();
  }
  return ERROR_SUCCESS;
}

LONG LoadRegistry(const RegistryDocument** doc, RegistryFileFacts* facts) {
  const int root = MachineRootFd();
  if (root < 0) return ERROR_CANTOPEN;
  *facts = RegistryFileFacts();
  const int fd =
      openat(root, kRegistryName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 && errno != ENOENT) return ERROR_CANTREAD;
  size_t size = 0;
  if (fd >= 0) {
    struct statvfs volume;
    const bool regular =
        fstat(fd, &facts->status) == 0 && S_ISREG(facts->status.st_mode) &&
        static_cast<unsigned long long>(facts->status.st_size) <= kMaxRegistryBytes;
    facts->exists = true;
    facts->readOnly = (facts->status.st_mode & S_IWUSR) == 0 ||
                      (fstatvfs(fd, &volume) == 0 && (volume.f_flag & ST_RDONLY) != 0);
    size = regular ? static_cast<size_t>(facts->status.st_size) : 0;
    if (!regular) {
      close(fd);
      return ERROR_CANTREAD;
    }
  }
  const timespec now = RealNow();
  const bool vouched = fd >= 0 && g_cache.valid && SameFileState(g_cache.status, facts->status) &&
                       (TimesVouch(g_cache) || BearsOwnMark(g_cache));
  if (fd < 0 ? !g_cache.valid || !g_cache.doc.bytes.empty() : !vouched) {
    if (fd < 0 || !FileHoldsCachedBytes(fd, size)) {
      DropCache();
      std::string bytes;
      if (fd >= 0 && !ReadWhole(fd, size, &bytes)) {
        close(fd);
        return ERROR_CANTREAD;
      }
      RegistryParseError error;
      g_cache.parsed = ParseRegistry(std::move(bytes), &g_cache.doc, &error);
      g_cache.valid = true;
    }
    g_cache.status = facts->status;
    g_cache.matchedAt = now;
    g_cache.marked = false;
  }
  if (fd >= 0) close(fd);
  if (!g_cache.parsed) return ERROR_BADDB;
  *doc = &g_cache.doc;
  return ERROR_SUCCESS;
}

LONG ReplaceRegistry(const RegistryDocument& doc, const RegistryEdit& edit,
                     const RegistryFileFacts& facts, uint32_t deletedValue) {
  const int root = MachineRootFd();
  if (root < 0) return ERROR_CANTOPEN;
  RemoveStaleTempFiles(root);
  std::string temp;
  const int fd = CreateTempFile(root, &temp);
  if (fd < 0) return ERROR_REGISTRY_IO_FAILED;
  // The mark is taken before the bytes are written, so that the next call
  // can tell them from any write after ours; a failed stamp leaves that call
  // to compare the bytes.
  const timespec mark = OwnWriteMark();
  const timespec times[2] = {{0, UTIME_OMIT}, mark};
  bool written = TakeOverFacts(fd, facts) && WriteRuns(fd, EditedRuns(doc, edit));
  const bool stamped = written && futimens(fd, times) == 0;
  written = written && fsync(fd) == 0;
  // The old file keeps a second name until the folder is flushed, so that a
  // failed flush can put it back: a call that fails changes nothing.
  std::string backup;
  const bool kept = written && facts.exists && KeepOldFile(root, &backup);
  if (!written || renameat(root, temp.c_str(), root, kRegistryName) != 0) {
    close(fd);
    unlinkat(root, temp.c_str(), 0);
    if (kept) unlinkat(root, backup.c_str(), 0);
    return ERROR_REGISTRY_IO_FAILED;
  }
  // The parse follows a value's deletion (the common change) instead of
  // being made anew; any other change drops it. The file is flushed already,
  // so closing it has nothing left to report.
  const timespec renamedAt = RealNow();
  const bool follows = deletedValue != RegistryModel::kNone && &doc == &g_cache.doc &&
                       fstat(fd, &g_cache.status) == 0;
  close(fd);
  if (follows) {
    ApplyValueEdit(&g_cache.doc, deletedValue, edit);
    g_cache.matchedAt = renamedAt;
    g_cache.ownMark = mark;
    g_cache.marked = stamped;
  } else {
    g_cache.valid = false;
  }
  if (fsync(root) != 0) {
    g_cache.valid = false;
    if (kept) renameat(root, backup.c_str(), root, kRegistryName);
    fsync(root);
    return ERROR_REGISTRY_IO_FAILED;
  }
  if (kept) unlinkat(root, backup.c_str(), 0);
  return ERROR_SUCCESS;
}
