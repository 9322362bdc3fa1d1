// Stands for the registry hive's storage being written: the whole export file
// replaced at once, never torn, never through a link.
#include "registry/registry_replace.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/random.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "core/file_identity.h"
#include "core/machine_root.h"
#include "registry/registry_open.h"
#include "registry/registry_syscalls.h"

namespace {

// Temp files are "registry.reg.~marlun-" + 16 hex digits + ".tmp": a name of
// our own, so that the clean-up never takes a file of the user's.
const char kTempPrefix[] = "registry.reg.~marlun-";
const char kTempSuffix[] = ".tmp";
constexpr size_t kTempDigits = 16;
constexpr size_t kAttributeListBytes = 64 * 1024;
constexpr size_t kAttributeValueBytes = 64 * 1024;
constexpr size_t kGatherBytes = 256 * 1024;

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

// Writes the runs in order; short runs (a file of many cut sections has
// hundreds of thousands) are gathered into a buffer and written together.
bool WriteRuns(int fd, const std::vector<TextRun>& runs) {
  static char gathered[kGatherBytes];
  size_t held = 0;
  for (const TextRun& run : runs) {
    if (held + run.size > sizeof gathered) {
      if (!WriteWhole(fd, gathered, held)) return false;
      held = 0;
    }
    if (run.size >= sizeof gathered / 2) {
      if (!WriteWhole(fd, run.data, run.size)) return false;
    } else {
      memcpy(gathered + held, run.data, run.size);
      held += run.size;
    }
  }
  return WriteWhole(fd, gathered, held);
}

// Temp files of changes that died before their rename, once for each machine
// folder opened (a listing of the machine folder at every change would make
// a folder of many entries slow). Called under the exclusive lock, so no live
// change can own one of them.
void RemoveStaleTempFiles(int root) {
  static unsigned cleaned = 0;  // the machine folder's opening last cleaned
  const unsigned generation = MachineRootGeneration();
  if (generation == cleaned) return;
  cleaned = generation;
  const int listFd = openat(root, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* folder = listFd >= 0 ? fdopendir(listFd) : nullptr;
  if (folder == nullptr) {
    if (listFd >= 0) close(listFd);
    return;
  }
  while (const dirent* entry = readdir(folder)) {
    struct stat status;
    if (!IsRegistryTempName(entry->d_name)) continue;
    if (g_registrySyscalls.fstatat(root, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
      continue;
    }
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
    if (g_registrySyscalls.linkat(root, kRegistryFileName, root, name->c_str(), 0) == 0) {
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

// Copies the old file's extended attributes (its access list among them) to
// the new one, as far as the file systems and the user's rights allow.
void CopyAttributes(int root, const struct stat& old, int to) {
  const int from = OpenWaitingForLeaseBreak(root, kRegistryFileName,
                                            O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  struct stat status;
  if (from < 0) return;
  if (g_registrySyscalls.fstat(from, &status) == 0 && SameFile(status, old)) {
    static char names[kAttributeListBytes];
    static char value[kAttributeValueBytes];
    const ssize_t listed = flistxattr(from, names, sizeof names);
    for (ssize_t at = 0; at < listed; at += static_cast<ssize_t>(strlen(names + at)) + 1) {
      const ssize_t size = fgetxattr(from, names + at, value, sizeof value);
      if (size >= 0) fsetxattr(to, names + at, value, static_cast<size_t>(size), 0);
    }
  }
  close(from);
}

// The temp file takes registry.reg's owner where we may give it, then its
// mode, then its extended attributes (an access list follows the mode).
bool TakeOverFacts(int root, int fd, const RegistryFileFacts& facts) {
  if (!facts.exists) return fchmod(fd, 0644) == 0;
  if (fchown(fd, facts.status.st_uid, facts.status.st_gid) != 0 && errno != EPERM) return false;
  if (fchmod(fd, facts.status.st_mode & 07777) != 0) return false;
  CopyAttributes(root, facts.status, fd);
  return true;
}

}  // namespace

bool IsRegistryTempName(const char* name) {
  const size_t prefix = sizeof kTempPrefix - 1;
  if (strncmp(name, kTempPrefix, prefix) != 0) return false;
  for (size_t i = 0; i < kTempDigits; ++i) {
    const char c = name[prefix + i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return strcmp(name + prefix + kTempDigits, kTempSuffix) == 0;
}

LONG ReplaceRegistryFile(const std::vector<TextRun>& text, const RegistryFileFacts& old,
                         struct stat* written) {
  const int root = MachineRootFd();
  if (root < 0) return ERROR_CANTOPEN;
  RemoveStaleTempFiles(root);
  std::string temp;
  const int fd = CreateTempFile(root, &temp);
  if (fd < 0) return ERROR_REGISTRY_IO_FAILED;
  const bool flushed = TakeOverFacts(root, fd, old) && WriteRuns(fd, text) &&
                       g_registrySyscalls.fsync(fd) == 0 &&
                       g_registrySyscalls.fstat(fd, written) == 0;
  close(fd);  // flushed already: closing has nothing left to report
  // The old file keeps a second name until the folder is flushed, so that a
  // failed flush can put it back: a call that fails changes nothing.
  std::string backup;
  const bool kept = flushed && old.exists && KeepOldFile(root, &backup);
  if (!flushed || g_registrySyscalls.renameat(root, temp.c_str(), root, kRegistryFileName) != 0) {
    unlinkat(root, temp.c_str(), 0);
    if (kept) unlinkat(root, backup.c_str(), 0);
    return ERROR_REGISTRY_IO_FAILED;
  }
  if (g_registrySyscalls.fsync(root) != 0) {
    if (kept) g_registrySyscalls.renameat(root, backup.c_str(), root, kRegistryFileName);
    g_registrySyscalls.fsync(root);
    return ERROR_REGISTRY_IO_FAILED;
  }
  if (kept) unlinkat(root, backup.c_str(), 0);
  return ERROR_SUCCESS;
}
