// Stands for the dialog class's window procedure: the dialog procedure sees
// every message first; what it returns FALSE on gets the default handling.
#include "dialog/dialog_window_proc.h"

#include "dialog/dialog_navigation.h"
#include "windowing/default_window_proc.h"
#include "windowing/message_queue.h"
#include "windowing/window_messages.h"
#include "windowing/window_tree.h"

namespace {

struct DialogState {
  DLGPROC dialogProc = nullptr;
};

// The close request becomes IDCANCEL, unless a Cancel button exists and is disabled.
LRESULT OnClose(HWND dialog) {
  const HWND cancel = GetDlgItem(dialog, IDCANCEL);
  if (cancel != nullptr && !IsEnabledInTree(cancel)) return 0;
  PostToQueue(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
              reinterpret_cast<LPARAM>(cancel));
  return 0;
}

// Focus given to the dialog goes on to its last focused control, else the first tab stop.
LRESULT OnSetFocus(HWND dialog) {
  const Window* record = FindWindowRecord(dialog);
  HWND target = record->savedFocus;
  if (!IsAncestorOrSelf(dialog, target) || !IsEnabledInTree(target)) {
    target = NextTabItem(dialog, nullptr, false);
  }
  if (target != nullptr && target != dialog) SetFocus(target);
  return 0;
}

LRESULT DefaultDialogProcessing(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE: return OnClose(dialog);
    case WM_SETFOCUS: return OnSetFocus(dialog);
    case DM_GETDEFID: return static_cast<LRESULT>(MAKEWPARAM(DefaultButtonId(dialog), DC_HASDEFID));
    case WM_COMMAND: return 0;
    case WM_INITDIALOG: return 0;
    default: return DefaultWindowProc(dialog, message, wParam, lParam);
  }
}

}  // namespace

LRESULT DialogWindowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* record = FindWindowRecord(dialog);
  const DialogState* state =
      record != nullptr ? ClassStateOf<DialogState>(*record, DialogWindowProc) : nullptr;
  if (state == nullptr) return 0;
  if (const DLGPROC dialogProc = state->dialogProc) {
    const INT_PTR handled = dialogProc(dialog, message, wParam, lParam);
    if (handled) return handled;
  }
  return DefaultDialogProcessing(dialog, message, wParam, lParam);
}

void SetDialogProcedure(HWND dialog, DLGPROC dialogProc) {
  Window* record = FindWindowRecord(dialog);
  DialogState* state =
      record != nullptr ? ClassStateOf<DialogState>(*record, DialogWindowProc) : nullptr;
  if (state != nullptr) state->dialogProc = dialogProc;
}
