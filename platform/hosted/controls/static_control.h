// The static text class's window procedure.
#ifndef MARLUN_HOSTED_CONTROLS_STATIC_CONTROL_H
#define MARLUN_HOSTED_CONTROLS_STATIC_CONTROL_H

#include "win32.h"

LRESULT StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

#endif
