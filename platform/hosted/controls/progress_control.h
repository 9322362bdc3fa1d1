// The common controls' progress bar class's window procedure.
#ifndef MARLUN_HOSTED_CONTROLS_PROGRESS_CONTROL_H
#define MARLUN_HOSTED_CONTROLS_PROGRESS_CONTROL_H

#include "win32.h"

LRESULT ProgressWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

#endif
