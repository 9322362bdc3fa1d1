// The window procedures of the hosted window classes, and the default one
// they fall back on.
#ifndef MARLUN_HOSTED_WINDOW_PROCEDURES_H
#define MARLUN_HOSTED_WINDOW_PROCEDURES_H

#include "win32.h"

// Dialog-manager messages that the stand-in uses between its own parts.
#define DM_GETDEFID (WM_USER + 0)
#define DC_HASDEFID 0x534B
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000
#define MK_LBUTTON 0x0001
#define KF_ALTDOWN 0x2000

LRESULT DefaultWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ButtonWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ProgressWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

#endif
