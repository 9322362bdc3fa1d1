// The default window procedure, which every window class falls back on.
#ifndef MARLUN_HOSTED_WINDOWING_DEFAULT_WINDOW_PROC_H
#define MARLUN_HOSTED_WINDOWING_DEFAULT_WINDOW_PROC_H

#include "win32.h"

LRESULT DefaultWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

#endif
