// Security services: the owner of an object, read from its security descriptor.
#ifndef MARLUN_HOSTED_WIN32_SECURITY_H
#define MARLUN_HOSTED_WIN32_SECURITY_H

#include "win32_base.h"

#define OWNER_SECURITY_INFORMATION 0x00000001L

#ifndef RC_INVOKED

typedef void* PSID;
typedef void* PSECURITY_DESCRIPTOR;
typedef DWORD SECURITY_INFORMATION;

extern "C" {
BOOL WINAPI GetKernelObjectSecurity(HANDLE object, SECURITY_INFORMATION requested,
                                    PSECURITY_DESCRIPTOR descriptor, DWORD length,
                                    LPDWORD lengthNeeded);
BOOL WINAPI GetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR descriptor, PSID* owner,
                                       BOOL* ownerDefaulted);
BOOL WINAPI EqualSid(PSID a, PSID b);
}

#endif  // RC_INVOKED
#endif
