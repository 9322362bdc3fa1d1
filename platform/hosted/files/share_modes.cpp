// Share modes: [MS-FSA] 2.1.5.1.2.2, the sharing check of an open against
// each open of the same file.
#include "files/share_modes.h"

#include "win32.h"

namespace {

constexpr DWORD kReadRights = FILE_READ_DATA | FILE_EXECUTE;
constexpr DWORD kWriteRights = FILE_WRITE_DATA | FILE_APPEND_DATA;
constexpr DWORD kSharingRights = kReadRights | kWriteRights | DELETE;

// Whether the access asks for something that a share mode without sharing bit denies.
bool Denied(DWORD access, DWORD share) {
  return ((access & kReadRights) != 0 && (share & FILE_SHARE_READ) == 0) ||
         ((access & kWriteRights) != 0 && (share & FILE_SHARE_WRITE) == 0) ||
         ((access & DELETE) != 0 && (share & FILE_SHARE_DELETE) == 0);
}

}  // namespace

DWORD FileAccessOf(DWORD access) {
  DWORD mapped = access & ~(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL);
  if ((access & (GENERIC_ALL | MAXIMUM_ALLOWED)) != 0) mapped |= kSharingRights;
  if ((access & GENERIC_READ) != 0) mapped |= FILE_READ_DATA;
  if ((access & GENERIC_WRITE) != 0) mapped |= kWriteRights;
  if ((access & GENERIC_EXECUTE) != 0) mapped |= FILE_EXECUTE;
  return mapped;
}

bool SharesWith(DWORD access, DWORD share, DWORD heldAccess, DWORD heldShare) {
  access = FileAccessOf(access);
  heldAccess = FileAccessOf(heldAccess);
  if ((access & kSharingRights) == 0 || (heldAccess & kSharingRights) == 0) return true;
  return !Denied(access, heldShare) && !Denied(heldAccess, share);
}
