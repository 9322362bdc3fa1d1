// Where windows are on the screen, in pixels: rectangles, client areas and
// which window a point falls on.
#ifndef MARLUN_HOSTED_WINDOW_GEOMETRY_H
#define MARLUN_HOSTED_WINDOW_GEOMETRY_H

#include "win32.h"

// The fixed screen of the hosted machine.
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

// A window's rectangle in screen coordinates.
bool ScreenRect(HWND window, RECT* rect);

// The screen point of a window's client-area origin.
POINT ClientOrigin(HWND window);

// The deepest visible, enabled window under a screen point; a disabled
// control gives way to its parent, as Windows' WindowFromPoint does.
HWND WindowAtPoint(POINT screenPoint);

#endif
