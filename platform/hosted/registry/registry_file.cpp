// Stands for the registry hive's storage: one export file in the machine
// folder, read whole and replaced whole.
#include "registry/registry_file.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

#include "core/machine_root.h"

namespace {

std::string MachinePath(const char* name) { return std::string(MachineRoot()) + "/" + name; }

// The last parse, reused while registry.reg holds the same bytes: the bytes
// are read on every call (file times are too coarse to tell a change), only
// the parse is saved.
struct CachedRegistry {
  bool valid = false;
  bool parsed = false;
  std::string path;
  RegistryDocument doc;
};

CachedRegistry g_cache;  // the process's one parse of its machine's registry

// Every call reads the file into this buffer, which keeps its memory between
// calls, so that a large file is not faulted into fresh pages on every read.
std::string g_readBuffer;

bool ReadWhole(int fd, size_t size, std::string* bytes) {
  bytes->resize(size);
  size_t done = 0;
  while (done < size) {
    const ssize_t got = read(fd, &(*bytes)[done], size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  char extra;
  return read(fd, &extra, 1) == 0;  // the file did not grow under us
}

bool WriteWhole(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t put = write(fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

bool SyncFolder() {
  const int fd = open(MachineRoot(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = fsync(fd) == 0;
  close(fd);
  return synced;
}

// Temp files of changes that died before their rename. Called under the
// exclusive lock, so no live change can own one of them.
void RemoveStaleTempFiles() {
  DIR* folder = opendir(MachineRoot());
  if (folder == nullptr) return;
  static const char kPrefix[] = "registry.reg.new-";
  while (const dirent* entry = readdir(folder)) {
    if (strncmp(entry->d_name, kPrefix, sizeof kPrefix - 1) == 0) {
      unlinkat(dirfd(folder), entry->d_name, 0);
    }
  }
  closedir(folder);
}

}  // namespace

RegistryLock::~RegistryLock() {
  if (fd_ >= 0) close(fd_);  // closing drops the flock
}

LONG RegistryLock::Acquire(bool exclusive) {
  if (MachineRoot() == nullptr) return ERROR_CANTOPEN;
  const std::string path = MachinePath("registry.reg.lock");
  fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return ERROR_REGISTRY_IO_FAILED;
  while (flock(fd_, exclusive ? LOCK_EX : LOCK_SH) != 0) {
    if (errno != EINTR) return ERROR_REGISTRY_IO_FAILED;
  }
  return ERROR_SUCCESS;
}

LONG LoadRegistry(const RegistryDocument** doc, RegistryFileFacts* facts) {
  if (MachineRoot() == nullptr) return ERROR_CANTOPEN;
  const std::string path = MachinePath("registry.reg");
  *facts = RegistryFileFacts();
  std::string& bytes = g_readBuffer;
  bytes.clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 && errno != ENOENT) return ERROR_CANTREAD;
  if (fd >= 0) {
    const bool read = fstat(fd, &facts->status) == 0 && S_ISREG(facts->status.st_mode) &&
                      ReadWhole(fd, static_cast<size_t>(facts->status.st_size), &bytes);
    close(fd);
    if (!read) return ERROR_CANTREAD;
    facts->exists = true;
    facts->readOnly = (facts->status.st_mode & S_IWUSR) == 0;
  }
  if (!g_cache.valid || g_cache.path != path || g_cache.doc.bytes != bytes) {
    RegistryParseError error;
    g_cache.parsed = ParseRegistry(bytes, &g_cache.doc, &error);
    g_cache.path = path;
    g_cache.valid = true;
  }
  if (!g_cache.parsed) return ERROR_BADDB;
  *doc = &g_cache.doc;
  return ERROR_SUCCESS;
}

LONG ReplaceRegistry(const std::string& text, const RegistryFileFacts& facts) {
  if (MachineRoot() == nullptr) return ERROR_CANTOPEN;
  const std::string path = MachinePath("registry.reg");
  RemoveStaleTempFiles();
  std::string temp = MachinePath("registry.reg.new-XXXXXX");
  const int fd = mkostemp(&temp[0], O_CLOEXEC);
  if (fd < 0) return ERROR_REGISTRY_IO_FAILED;
  g_cache.valid = false;
  bool written = fchmod(fd, facts.status.st_mode & 07777) == 0;
  if (written && fchown(fd, facts.status.st_uid, facts.status.st_gid) != 0) {
    written = errno == EPERM;  // another owner is kept only where we may
  }
  written = written && WriteWhole(fd, text) && fsync(fd) == 0;
  written = close(fd) == 0 && written;
  if (!written || rename(temp.c_str(), path.c_str()) != 0) {
    unlink(temp.c_str());
    return ERROR_REGISTRY_IO_FAILED;
  }
  // The change is in place; a folder that will not flush still fails the call.
  return SyncFolder() ? ERROR_SUCCESS : ERROR_REGISTRY_IO_FAILED;
}
