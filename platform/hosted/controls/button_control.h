// The push button class's window procedure.
#ifndef MARLUN_HOSTED_CONTROLS_BUTTON_CONTROL_H
#define MARLUN_HOSTED_CONTROLS_BUTTON_CONTROL_H

#include "win32.h"

LRESULT ButtonWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

#endif
