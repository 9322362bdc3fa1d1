// The hosted build's side of the platform seam: our own declarations of the
// Windows names the program uses, answered by the stand-in in platform/hosted.
// Constants are visible to resource compilers (RC_INVOKED); declarations are not.
#ifndef MARLUN_HOSTED_WIN32_H
#define MARLUN_HOSTED_WIN32_H

#include "win32_base.h"
#include "win32_files.h"
#include "win32_registry.h"
#include "win32_system.h"
#include "win32_user.h"

#endif
