// The Windows build's side of the platform seam: the toolchain's own headers.
#ifndef MARLUN_PLATFORM_WIN32_H
#define MARLUN_PLATFORM_WIN32_H

#include <windows.h>

// After windows.h, whose types it uses.
#include <commctrl.h>

#endif
