// The walk behind every file, directory and shortcut row. Each step's handle
// tells where the step really is; the target's real path must be the one the
// steps built, so a folder swapped for a link at any time makes the row fail.
#include "link_safe_removal.h"

#include "kernel_function.h"
#include "run_context.h"
#include "text.h"
#include "win32.h"

namespace {

constexpr unsigned kMaxHeld = 64;  // steps of one walk; a deeper path is refused
constexpr DWORD kHeldShare = FILE_SHARE_READ | FILE_SHARE_WRITE;  // held in place
constexpr DWORD kShareAll = kHeldShare | FILE_SHARE_DELETE;
constexpr DWORD kOwnLink = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;

// S-1-5-32-544 (Administrators), S-1-5-18 (SYSTEM) and the TrustedInstaller
// service, S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464: the
// owners of what an elevated administrator's tools make.
const DWORD kAdministrators[] = {0x0201, 0x05000000, 32, 544};
const DWORD kSystem[] = {0x0101, 0x05000000, 18};
const DWORD kTrustedInstaller[] = {0x0601,     0x05000000, 80,         956008885,
                                   3418522649, 1831038044, 1853292631, 2271478464};
const DWORD* const kTrustedOwners[] = {kAdministrators, kSystem, kTrustedInstaller};

struct Walk {
  decltype(&GetFinalPathNameByHandleA) finalPath;
  HANDLE held[kMaxHeld];  // every step opened, the last one at held[count - 1]
  unsigned count;
  char full[kPathBufferSize];  // the path made absolute; cut at the current step
  char base[kPathBufferSize];  // where the current step must really be
  char real[kPathBufferSize];  // where the current step's handle really is
};

bool TrustedOwner(HANDLE handle) {
  DWORD descriptor[64];
  DWORD needed;
  PSID owner = nullptr;
  BOOL defaulted;
  if (!GetKernelObjectSecurity(handle, OWNER_SECURITY_INFORMATION, descriptor, sizeof descriptor,
                               &needed) ||
      !GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) || owner == nullptr) {
    return false;
  }
  for (const DWORD* trusted : kTrustedOwners) {
    if (EqualSid(owner, const_cast<DWORD*>(trusted))) return true;
  }
  return false;
}

DWORD AttributesOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  return GetFileInformationByHandle(handle, &info) ? info.dwFileAttributes : 0;
}

// Equal but for the case of ASCII letters, as names match on Windows.
bool SameName(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const unsigned char x = static_cast<unsigned char>(*a);
    const unsigned char y = static_cast<unsigned char>(*b);
    if (x == y) {
      if (x == '\0') return true;
      continue;
    }
    // Letters differ in case by bit 5 alone.
    const unsigned char lower = x | 0x20;
    if (lower != (y | 0x20) || lower < 'a' || lower > 'z') return false;
  }
}

// Opens the current step and holds it until the walk is over; false when it
// can't be opened or its real path does not fit.
bool OpenStep(Walk& walk, DWORD access, DWORD share, DWORD flags) {
  if (walk.count == kMaxHeld) return false;
  const HANDLE step = CreateFileA(walk.full, access, share, nullptr, OPEN_EXISTING, flags, nullptr);
  walk.held[walk.count++] = step;
  const DWORD length =
      walk.finalPath(step, walk.real, kPathBufferSize, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  return length != 0 && length < kPathBufferSize;
}

// The length of the root ("X:\" or "\\server\share\") of a full path; 0 for none.
unsigned RootLength(const char* full) {
  const unsigned rootSeparators = full[0] == '\\' ? 4 : 1;
  unsigned separators = 0;
  for (unsigned i = 0; full[i] != '\0'; ++i) {
    if (full[i] == '\\' && ++separators == rootSeparators) return i + 1;
  }
  return 0;
}

// Steps from the root to the target and deletes it; false once a step fails.
bool WalkAndRemove(Walk& walk, bool directory, decltype(&SetFileInformationByHandle) set) {
  unsigned end = RootLength(walk.full);
  if (end == 0) return false;
  for (unsigned start = 0;;) {
    const char kept = walk.full[end];
    walk.full[end] = '\0';
    const bool last = kept == '\0';
    if (start != 0) {
      const unsigned baseLength = TextLength(walk.base);
      const char* const parts[] = {walk.base, walk.base[baseLength - 1] == '\\' ? "" : "\\",
                                   walk.full + start};
      if (!JoinText(walk.base, kPathBufferSize, parts, 3)) return false;
    }
    bool ok = (last ? OpenStep(walk, DELETE | FILE_READ_ATTRIBUTES, kShareAll, kOwnLink)
                    : OpenStep(walk, FILE_READ_ATTRIBUTES | READ_CONTROL, kHeldShare, kOwnLink)) &&
              (start == 0 || SameName(walk.real, walk.base));
    const HANDLE step = walk.held[walk.count - 1];
    const DWORD attributes = AttributesOf(step);
    bool followed = start == 0;
    if (ok && last && ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) == directory) {
      FILE_DISPOSITION_INFO disposition = {TRUE};
      set(step, FileDispositionInfo, &disposition, sizeof disposition);
    } else if (ok && !last && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      // A link an administrator made is followed; the steps go on from its target.
      ok = TrustedOwner(step) &&
           OpenStep(walk, FILE_READ_ATTRIBUTES, kHeldShare, FILE_FLAG_BACKUP_SEMANTICS);
      followed = true;
    }
    const char* const real[] = {walk.real};
    if (ok && followed) ok = JoinText(walk.base, kPathBufferSize, real, 1);
    if (!ok || last) return ok;
    walk.full[end] = kept;
    if (kept == '\\') ++end;
    start = end;
    while (walk.full[end] != '\0' && walk.full[end] != '\\') ++end;
  }
}

}  // namespace

void RemoveWithoutUsersLinks(const char* path, bool directory) {
  Walk walk;
  walk.count = 0;
  walk.finalPath =
      KernelFunction<decltype(&GetFinalPathNameByHandleA)>("GetFinalPathNameByHandleA");
  const auto set =
      KernelFunction<decltype(&SetFileInformationByHandle)>("SetFileInformationByHandle");
  if (walk.finalPath == nullptr || set == nullptr) return;
  const DWORD length = GetFullPathNameA(path, kPathBufferSize, walk.full, nullptr);
  if (length == 0 || length >= kPathBufferSize) return;
  // A directory may be named with a trailing separator, as RemoveDirectoryA takes it.
  if (directory && walk.full[length - 1] == '\\') walk.full[length - 1] = '\0';
  WalkAndRemove(walk, directory, set);
  while (walk.count != 0) CloseHandle(walk.held[--walk.count]);
}
