// The kept parse of registry.reg: the document, the descriptor its bytes were
// read from with the read lease on it, and the mutex that gives one call at a
// time the use of them.
#include "registry/registry_kept_parse.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "core/file_lease.h"
#include "core/machine_root.h"
#include "core/message_text.h"
#include "registry/registry_memory.h"
#include "registry/registry_open.h"
#include "registry/registry_syscalls.h"

namespace {

constexpr size_t kCompareChunk = size_t{1} << 20;

struct KeptRegistry {
  bool kept = false;
  bool missing = false;
  LONG answer = ERROR_SUCCESS;  // of the parse: ERROR_SUCCESS or ERROR_BADDB
  int fd = -1;                  // the file the bytes were read from, leased where it could be
  bool leased = false;          // a lease was asked for on fd, on a file system where one counts
  struct stat status = {};
  RegistryDocument doc;
};

std::mutex g_keptMutex;            // one call at a time uses g_kept
KeptRegistry g_kept;               // the process's one parse of its machine's registry
std::atomic<int> g_leasedFd{-1};   // the descriptor whose lease a break lets go
bool g_reportedMalformed = false;  // the one line for a malformed file was written

// Another process opens the leased file for writing: the lease is let go at
// once, so that its open does not wait, and the next call reads the file.
void ReleaseLeaseOnBreak(int) {
  const int saved = errno;
  const int fd = g_leasedFd.load();
  if (fd >= 0) SetFileLease(fd, F_UNLCK);  // not the table's: a handler calls no stand-in
  errno = saved;
}

// Whether breaks are caught: without the handler a break's signal would end
// the process, so no lease is taken then.
bool CatchLeaseBreaks() {
  // A mask inherited from the parent would keep the break from being answered.
  sigset_t breaks;
  sigemptyset(&breaks);
  sigaddset(&breaks, SIGIO);
  if (pthread_sigmask(SIG_UNBLOCK, &breaks, nullptr) != 0) return false;
  static bool installed = false;
  if (installed) return true;
  struct sigaction action = {};
  action.sa_handler = ReleaseLeaseOnBreak;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  installed = sigaction(SIGIO, &action, nullptr) == 0;
  return installed;
}

void CloseKeptFile() {
  if (g_kept.fd < 0) return;
  g_leasedFd.store(-1);
  close(g_kept.fd);  // its lease goes with it
  g_kept.fd = -1;
  g_kept.leased = false;
}

// Takes a read lease on fd before its bytes are read. Refused where another
// process has the file open for writing or the user may not lease it; then
// no lease stands and the next call compares the bytes. Where a lease counts
// for nothing (a FUSE view, a network file system) none is asked for.
bool LeaseFile(int fd) {
  if (!LeaseCountsFor(fd, g_registrySyscalls.fstatfs) || !CatchLeaseBreaks()) return false;
  g_leasedFd.store(fd);
  return g_registrySyscalls.setLease(fd, F_RDLCK) == 0;
}

void Forget() {
  CloseKeptFile();
  g_kept.kept = false;
  g_kept.missing = false;
  g_kept.answer = ERROR_SUCCESS;
  std::string().swap(g_kept.doc.bytes);
  g_kept.doc.model = RegistryModel();
}

KeptFileState KeptState() {
  KeptFileState state;
  state.kept = g_kept.kept;
  state.missing = g_kept.missing;
  state.identity = IdentityOf(g_kept.status);
  state.size = g_kept.status.st_size;
  state.leaseHeld =
      g_kept.fd >= 0 && g_kept.leased && g_registrySyscalls.getLease(g_kept.fd) == F_RDLCK;
  return state;
}

NamedFileState StateOf(const struct stat& status) {
  NamedFileState state;
  state.identity = IdentityOf(status);
  state.size = status.st_size;
  return state;
}

// Whether the open file holds exactly the kept bytes, read a chunk at a time
// so that no second copy of the file is made.
bool FileHoldsKeptBytes(int fd, size_t size) {
  const std::string& kept = g_kept.doc.bytes;
  if (kept.size() != size) return false;
  static char chunk[kCompareChunk];
  size_t done = 0;
  while (done < size) {
    const ssize_t got = pread(fd, chunk, sizeof chunk, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0 || static_cast<size_t>(got) > size - done) return false;
    if (memcmp(chunk, kept.data() + done, static_cast<size_t>(got)) != 0) return false;
    done += static_cast<size_t>(got);
  }
  char extra;
  return pread(fd, &extra, 1, static_cast<off_t>(size)) == 0;  // the file did not grow
}

enum class ReadResult { Read, Unreadable, OutOfMemory };

ReadResult ReadWhole(int fd, size_t size, std::string* bytes) {
  if (!ReserveFallibly(bytes, size + 1)) return ReadResult::OutOfMemory;
  bytes->resize(size);
  size_t done = 0;
  while (done < size) {
    const ssize_t got = pread(fd, &(*bytes)[done], size - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return ReadResult::Unreadable;
    done += static_cast<size_t>(got);
  }
  char extra;
  const bool whole = pread(fd, &extra, 1, static_cast<off_t>(size)) == 0;  // did not grow under us
  return whole ? ReadResult::Read : ReadResult::Unreadable;
}

// One line on standard error, once per run, for a file that is refused.
void ReportMalformed(const RegistryParseError& error) {
  if (g_reportedMalformed) return;
  g_reportedMalformed = true;
  const char* machine = getenv("MARLUN_MACHINE");
  char shown[400];
  EscapeForMessage(machine != nullptr ? machine : ".", shown, sizeof shown);
  dprintf(STDERR_FILENO, "marlun: %s/%s, line %zu: %s; left as it was\n", shown, kRegistryFileName,
          error.line, error.reason);
}

// The kept parse becomes the empty registry of a missing file.
void KeepMissingFile() {
  Forget();
  RegistryParseError ignored;
  ParseRegistry(std::string(), &g_kept.doc, &ignored);
  g_kept.kept = true;
  g_kept.missing = true;
}

// Reads the file the name bears now, leased first, and keeps its parse; the
// kept bytes stay when they are still the file's.
LONG ReadAnew(int root, struct stat* status) {
  CloseKeptFile();
  const int fd = OpenWaitingForLeaseBreak(root, kRegistryFileName,
                                          O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    KeepMissingFile();
    return ERROR_SUCCESS;
  }
  if (fd < 0 || g_registrySyscalls.fstat(fd, status) != 0 || !S_ISREG(status->st_mode) ||
      !RegistrySizeReadable(status->st_size)) {
    if (fd >= 0) close(fd);
    Forget();
    return ERROR_CANTREAD;
  }
  const bool leased = LeaseFile(fd);
  const size_t size = static_cast<size_t>(status->st_size);
  const bool same = DecideKeptParse(KeptState(), StateOf(*status)) == KeptParseUse::CompareBytes &&
                    FileHoldsKeptBytes(fd, size);
  if (!same) {
    Forget();
    std::string bytes;
    const ReadResult read = ReadWhole(fd, size, &bytes);
    RegistryParseError error;
    const bool parsed =
        read == ReadResult::Read && ParseRegistry(std::move(bytes), &g_kept.doc, &error);
    if (read != ReadResult::Read || (!parsed && error.outOfMemory)) {
      g_leasedFd.store(-1);
      close(fd);
      Forget();
      return read == ReadResult::Unreadable ? ERROR_CANTREAD : ERROR_NOT_ENOUGH_MEMORY;
    }
    if (!parsed) ReportMalformed(error);
    g_kept.answer = parsed ? ERROR_SUCCESS : ERROR_BADDB;
  }
  g_kept.kept = true;
  g_kept.missing = false;
  g_kept.fd = fd;
  g_kept.leased = leased;
  g_kept.status = *status;
  return ERROR_SUCCESS;
}

// Whether the running user may not change registry.reg: the owner's write
// bit is clear (Windows refuses an administrator too), or the user may not
// write the file or the folder its replacement is made in.
bool MayNotChange(int root, bool exists, const struct stat& status) {
  if (exists && ((status.st_mode & S_IWUSR) == 0 ||
                 g_registrySyscalls.faccessat(root, kRegistryFileName, W_OK,
                                              AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0)) {
    return true;
  }
  return g_registrySyscalls.faccessat(root, ".", W_OK | X_OK, AT_EACCESS) != 0;
}

}  // namespace

KeptRegistryHold::KeptRegistryHold() { g_keptMutex.lock(); }
KeptRegistryHold::~KeptRegistryHold() { g_keptMutex.unlock(); }

KeptParseUse DecideKeptParse(const KeptFileState& kept, const NamedFileState& now) {
  if (!kept.kept) return KeptParseUse::ParseAnew;
  if (now.missing || kept.missing) {
    return now.missing && kept.missing ? KeptParseUse::Reuse : KeptParseUse::ParseAnew;
  }
  if (now.size != kept.size) return KeptParseUse::ParseAnew;
  const bool sameFile = now.identity == kept.identity;
  return sameFile && kept.leaseHeld ? KeptParseUse::Reuse : KeptParseUse::CompareBytes;
}

LONG LoadRegistry(const RegistryDocument** doc, RegistryFileFacts* facts) {
  const int root = MachineRootFd();
  if (root < 0) return ERROR_CANTOPEN;
  *facts = RegistryFileFacts();
  struct stat named;
  NamedFileState now;
  if (g_registrySyscalls.fstatat(root, kRegistryFileName, &named, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) return ERROR_CANTREAD;
    now.missing = true;
  } else if (!S_ISREG(named.st_mode) || !RegistrySizeReadable(named.st_size)) {
    return ERROR_CANTREAD;
  } else {
    now = StateOf(named);
  }
  const KeptParseUse use = DecideKeptParse(KeptState(), now);
  if (use != KeptParseUse::Reuse && now.missing) KeepMissingFile();
  if (use != KeptParseUse::Reuse && !now.missing) {
    const LONG status = ReadAnew(root, &named);
    if (status != ERROR_SUCCESS) return status;
  }
  facts->exists = !g_kept.missing;
  if (facts->exists) facts->status = named;
  facts->readOnly = MayNotChange(root, facts->exists, facts->status);
  if (g_kept.answer != ERROR_SUCCESS) return g_kept.answer;
  *doc = &g_kept.doc;
  return ERROR_SUCCESS;
}

void FollowValueDeletion(uint32_t value, const RegistryEdit& edit, const struct stat& written) {
  if (!g_kept.kept || g_kept.missing || g_kept.answer != ERROR_SUCCESS) {
    Forget();
    return;
  }
  CloseKeptFile();
  const int root = MachineRootFd();
  const int fd = root < 0 ? -1
                          : OpenWaitingForLeaseBreak(root, kRegistryFileName,
                                                     O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  struct stat status;
  if (fd < 0 || g_registrySyscalls.fstat(fd, &status) != 0 || !SameFile(status, written)) {
    if (fd >= 0) close(fd);
    Forget();
    return;
  }
  // Leased after our own write, under the exclusive lock: no tool that takes
  // the lock can have written in between.
  g_kept.leased = LeaseFile(fd);
  g_kept.fd = fd;
  g_kept.status = status;
  if (!ApplyValueEdit(&g_kept.doc, value, edit)) Forget();
}

void ForgetKeptRegistry() { Forget(); }
