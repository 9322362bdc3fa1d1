// The dialog's window calls; the only program-wide state is the dialog handle.
#include "progress_dialog.h"

#include "resource.h"

namespace {

HWND g_dialog = nullptr;  // set once when the dialog is created

// The most messages one PumpPending handles: more than a queue holds between
// two rows, so that messages another program keeps posting can't hold the run.
// Those left wait for the next call.
constexpr int kMaxPendingMessages = 256;

// WM_INITDIALOG: OK stays disabled until the run is over.
INT_PTR OnInitDialog(HWND window) {
  EnableWindow(GetDlgItem(window, IDOK), FALSE);
  return TRUE;
}

// WM_COMMAND: OK ends the program; everything else, Cancel included, is ignored.
INT_PTR OnCommand(WPARAM wParam) {
  if (LOWORD(wParam) != IDOK) return FALSE;
  PostQuitMessage(0);
  return TRUE;
}

}  // namespace

INT_PTR CALLBACK ProgressDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: return OnInitDialog(window);
    case WM_COMMAND: return OnCommand(wParam);
    default: return FALSE;
  }
}

POINT CentredOrigin(int screenWidth, int screenHeight, int width, int height) {
  POINT origin;
  origin.x = (screenWidth - width) / 2;
  origin.y = (screenHeight - height) / 2;
  return origin;
}

bool OpenProgressDialog(HINSTANCE instance, int showState) {
  g_dialog =
      CreateDialogParamA(instance, MAKEINTRESOURCEA(IDD_UNINSTALL), nullptr, ProgressDialogProc, 0);
  if (g_dialog == nullptr) return false;
  RECT rect;
  GetWindowRect(g_dialog, &rect);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  const POINT origin =
      CentredOrigin(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), width, height);
  MoveWindow(g_dialog, origin.x, origin.y, width, height, FALSE);
  ShowWindow(g_dialog, showState);
  UpdateWindow(g_dialog);
  return true;
}

void SetProgress(int position) {
  SendMessageA(GetDlgItem(g_dialog, IDC_PROGRESS), PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

void PumpPending() {
  MSG message;
  for (int left = kMaxPendingMessages;
       left > 0 && PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE); --left) {
    if (message.message == WM_QUIT) return;
    if (GetMessageA(&message, nullptr, 0, 0) && !IsDialogMessageA(g_dialog, &message)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
}

void EnableOk() {
  HWND ok = GetDlgItem(g_dialog, IDOK);
  EnableWindow(ok, TRUE);
  SetFocus(ok);
}

int WaitForOk() {
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0)) {
    if (!IsDialogMessageA(g_dialog, &message)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  DestroyWindow(g_dialog);
  return static_cast<int>(message.wParam);
}

bool DialogVisible() { return IsWindowVisible(g_dialog) != FALSE; }

int CloseProgressDialog() {
  DestroyWindow(g_dialog);
  return 0;
}
