// Share modes among opens of one file, as [MS-FSA] 2.1.5.1.2.2 checks them:
// a pure rule over access masks and share modes.
#ifndef MARLUN_HOSTED_SHARE_MODES_H
#define MARLUN_HOSTED_SHARE_MODES_H

#include "win32_base.h"

// An open's access with the generic rights mapped to the file rights they
// stand for (GENERIC_READ reads data, GENERIC_WRITE writes and appends, ...).
DWORD FileAccessOf(DWORD access);

// Whether an open that asks for access and shares share may be made beside
// an open that holds heldAccess and heldShare. Only opens with data or DELETE
// access take part: one asking only for attributes or security never conflicts.
bool SharesWith(DWORD access, DWORD share, DWORD heldAccess, DWORD heldShare);

#endif
