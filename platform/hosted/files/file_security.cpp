// Stands for GetKernelObjectSecurity (the owner only), GetSecurityDescriptorOwner
// and EqualSid. The owner of an entry is its host owner: root stands for
// Administrators, any other user for an ordinary account of the machine.
#include <stddef.h>
#include <string.h>
#include <sys/stat.h>

#include "files/file_handles.h"
#include "win32.h"

namespace {

constexpr BYTE kSidRevision = 1;
constexpr WORD kSelfRelative = 0x8000;
constexpr DWORD kMaxSubAuthorities = 15;

// A SID as Windows lays it out: revision, count, authority, sub-authorities.
struct SidBytes {
  BYTE revision;
  BYTE count;
  BYTE authority[6];
  DWORD subAuthority[kMaxSubAuthorities];
};

// A self-relative security descriptor holding an owner only.
struct OwnerDescriptor {
  BYTE revision;
  BYTE reserved;
  WORD control;
  DWORD ownerOffset;
  DWORD groupOffset;
  DWORD saclOffset;
  DWORD daclOffset;
  SidBytes owner;
};

DWORD SidLength(const SidBytes& sid) { return 8 + 4 * sid.count; }

// S-1-5-32-544 for root; S-1-5-21-0-0-0-<uid> for anyone else.
SidBytes OwnerSid(uid_t uid) {
  SidBytes sid = {kSidRevision, 0, {0, 0, 0, 0, 0, 5}, {}};
  const DWORD administrators[] = {32, 544};
  const DWORD user[] = {21, 0, 0, 0, static_cast<DWORD>(uid)};
  const DWORD* parts = uid == 0 ? administrators : user;
  sid.count = uid == 0 ? 2 : 5;
  for (BYTE i = 0; i < sid.count; ++i) sid.subAuthority[i] = parts[i];
  return sid;
}

bool ValidSid(const SidBytes* sid) {
  return sid != nullptr && sid->revision == kSidRevision && sid->count <= kMaxSubAuthorities;
}

}  // namespace

BOOL WINAPI GetKernelObjectSecurity(HANDLE object, SECURITY_INFORMATION requested,
                                    PSECURITY_DESCRIPTOR descriptor, DWORD length,
                                    LPDWORD lengthNeeded) {
  HostedFile* file = HostedFileOf(object);
  struct stat status;
  if (file == nullptr) return FALSE;
  if (requested != OWNER_SECURITY_INFORMATION || fstat(file->entry.get(), &status) != 0) {
    SetLastError(requested != OWNER_SECURITY_INFORMATION ? ERROR_NOT_SUPPORTED
                                                         : ERROR_ACCESS_DENIED);
    return FALSE;
  }
  OwnerDescriptor made = {1, 0, kSelfRelative,          offsetof(OwnerDescriptor, owner), 0,
                          0, 0, OwnerSid(status.st_uid)};
  const DWORD needed = offsetof(OwnerDescriptor, owner) + SidLength(made.owner);
  *lengthNeeded = needed;
  if (length < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  memcpy(descriptor, &made, needed);
  return TRUE;
}

BOOL WINAPI GetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR descriptor, PSID* owner,
                                       BOOL* ownerDefaulted) {
  OwnerDescriptor header;
  memcpy(&header, descriptor, offsetof(OwnerDescriptor, owner));
  if (header.revision != 1 || (header.control & kSelfRelative) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *owner = header.ownerOffset == 0 ? nullptr : static_cast<BYTE*>(descriptor) + header.ownerOffset;
  *ownerDefaulted = FALSE;
  return TRUE;
}

BOOL WINAPI EqualSid(PSID a, PSID b) {
  const SidBytes* x = static_cast<const SidBytes*>(a);
  const SidBytes* y = static_cast<const SidBytes*>(b);
  if (!ValidSid(x) || !ValidSid(y)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  SetLastError(ERROR_SUCCESS);
  return x->count == y->count && memcmp(x, y, SidLength(*x)) == 0;
}
