// The progress dialog: creation, the run's progress sink, and the final wait.
#ifndef MARLUN_PROGRESS_PROGRESS_DIALOG_H
#define MARLUN_PROGRESS_PROGRESS_DIALOG_H

#include "win32.h"

// Creates the dialog from template 101, centres it on the screen and shows it.
// False when no dialog was created; the window calls then act on nothing.
bool OpenProgressDialog(HINSTANCE instance, int showState);

// Moves the bar; the bar is looked up anew on every call.
void SetProgress(int position);

// Handles the messages already waiting, without blocking and at most a fixed
// number of them however many keep arriving; leaves WM_QUIT queued.
void PumpPending();

// Enables OK and gives it the focus.
void EnableOk();

// Runs the final message loop until OK posts the quit message; destroys the
// dialog and returns the quit message's code.
int WaitForOk();

// Whether the dialog is on screen once shown: a starter that asked for it
// hidden, or for a show state ShowWindow refuses, leaves it unseen.
bool DialogVisible();

// Destroys the dialog without waiting; returns 0, the exit code OK gives.
int CloseProgressDialog();

INT_PTR CALLBACK ProgressDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The centred top-left corner of a window of the given size on a screen.
POINT CentredOrigin(int screenWidth, int screenHeight, int width, int height);

#endif
