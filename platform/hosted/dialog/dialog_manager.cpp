// Stands for the dialog manager's keyboard handling (IsDialogMessageA): Tab
// and Shift+Tab move the focus, Enter presses the default button, Escape
// asks for IDCANCEL; everything else for the dialog is dispatched as usual.
#include "core/ascii.h"
#include "dialog/dialog_navigation.h"
#include "windowing/message_queue.h"
#include "windowing/window_messages.h"
#include "windowing/window_tree.h"

namespace {

void MoveFocus(HWND dialog) {
  const HWND next = NextTabItem(dialog, FocusWindow(), KeyIsDown(VK_SHIFT));
  if (next != nullptr) SetFocus(next);
}

// A focused push button is pressed; otherwise the default button, and only when enabled.
void PressDefault(HWND dialog) {
  const HWND focus = FocusWindow();
  int id = 0;
  if (IsPushButton(focus) && IsAncestorOrSelf(dialog, focus)) {
    id = FindWindowRecord(focus)->id;
  } else {
    id = LOWORD(SendMessageA(dialog, DM_GETDEFID, 0, 0));
  }
  const HWND button = GetDlgItem(dialog, id);
  if (button != nullptr && !IsEnabledInTree(button)) return;
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

void PressCancel(HWND dialog) {
  const HWND cancel = GetDlgItem(dialog, IDCANCEL);
  if (cancel != nullptr && !IsEnabledInTree(cancel)) return;
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
               reinterpret_cast<LPARAM>(cancel));
}

// The keys the dialog manager takes itself; false for any other key.
bool HandleDialogKey(HWND dialog, WPARAM key) {
  switch (key) {
    case VK_TAB: MoveFocus(dialog); return true;
    case VK_RETURN: PressDefault(dialog); return true;
    case VK_ESCAPE: PressCancel(dialog); return true;
    default: return false;
  }
}

bool IsDialogKeyCharacter(WPARAM character) {
  return character == '\t' || character == '\r' || character == kAsciiEscape;
}

}  // namespace

BOOL WINAPI IsDialogMessageA(HWND dialog, LPMSG message) {
  if (message == nullptr || FindWindowRecord(dialog) == nullptr) return FALSE;
  if (!IsAncestorOrSelf(dialog, message->hwnd)) return FALSE;
  if (message->message == WM_KEYDOWN && HandleDialogKey(dialog, message->wParam)) return TRUE;
  if (message->message == WM_CHAR && IsDialogKeyCharacter(message->wParam)) return TRUE;
  TranslateMessage(message);
  DispatchMessageA(message);
  return TRUE;
}
