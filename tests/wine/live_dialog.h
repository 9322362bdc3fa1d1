// The running program's dialog seen from outside: finding it, reading its
// controls, placement, bar and focus.
#ifndef MARLUN_TESTS_WINE_LIVE_DIALOG_H
#define MARLUN_TESTS_WINE_LIVE_DIALOG_H

#include <windows.h>

struct LiveDialog {
  HWND dialog;
  HWND ok;
  HWND bar;
  HWND text;
};

// Waits until the process has a shown dialog captioned "Uninstall MARLITH"
// with all three controls created, on the given desktop (null: the probe's);
// with shown false, one that need not be shown.
bool FindLiveDialog(DWORD processId, DWORD timeoutMs, LiveDialog* found, HDESK desktop = nullptr,
                    bool shown = true);

// Waits until OK is enabled; false when the time runs out or the process ends.
bool WaitUntilOkEnabled(const LiveDialog& dialog, HANDLE process, DWORD timeoutMs);

// The bar's position (PBM_GETPOS), or -1 when the bar does not answer.
int BarPosition(HWND bar);

// The keyboard focus of the given GUI thread, or null.
HWND FocusedWindow(DWORD threadId);

// The dialog's children in order: ids, classes, texts and styles.
void CheckLiveControls(const LiveDialog& dialog);

// The dialog's top-left corner against (screen - size) / 2.
void CheckPlacement(HWND dialog);

// True when the process is still running after waiting waitMs for it to end.
bool StillRunning(HANDLE process, DWORD waitMs);

// The centre of a window in screen coordinates.
POINT CentreOf(HWND window);

// A point on the caption's close button, from the caption bar's geometry.
POINT CloseButtonPoint(HWND dialog);

#endif
