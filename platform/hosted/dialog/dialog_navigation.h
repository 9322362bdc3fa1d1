// The dialog manager's order of controls: tab stops and the default button.
#ifndef MARLUN_HOSTED_DIALOG_NAVIGATION_H
#define MARLUN_HOSTED_DIALOG_NAVIGATION_H

#include "win32.h"

// The next (or previous) visible, enabled WS_TABSTOP control after `from`,
// wrapping round; from null, the first (or last). Null when there is none.
HWND NextTabItem(HWND dialog, HWND from, bool backwards);

// The id of the dialog's default push button (the first child whose
// WM_GETDLGCODE says so), IDOK when there is none.
int DefaultButtonId(HWND dialog);

// Whether the window is a push button (default or not), as its WM_GETDLGCODE says.
bool IsPushButton(HWND window);

#endif
