// The dialog class's window procedure, which create_dialog hands to every dialog.
#ifndef MARLUN_HOSTED_DIALOG_DIALOG_WINDOW_PROC_H
#define MARLUN_HOSTED_DIALOG_DIALOG_WINDOW_PROC_H

#include "win32.h"

LRESULT DialogWindowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The dialog procedure of a dialog, kept as the dialog class's own state.
void SetDialogProcedure(HWND dialog, DLGPROC dialogProc);

#endif
