// The dialog manager's order of controls: tab stops and the default button.
#ifndef MARLUN_HOSTED_DIALOG_NAVIGATION_H
#define MARLUN_HOSTED_DIALOG_NAVIGATION_H

#include "win32.h"

// The next (or previous) visible, enabled WS_TABSTOP control after `from`,
// wrapping round; from null, the first (or last). Null when there is none.
HWND NextTabItem(HWND dialog, HWND from, bool backwards);

// The id of the dialog's default push button, IDOK when none is marked.
int DefaultButtonId(HWND dialog);

// Whether the window is a push button (default or not).
bool IsPushButton(HWND window);

#endif
