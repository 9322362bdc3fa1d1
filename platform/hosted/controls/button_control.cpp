// Stands for the push button class: Space or a mouse click inside it presses
// it, and a press sends BN_CLICKED to the parent unless the button is disabled.
#include "controls/button_control.h"

#include "windowing/default_window_proc.h"
#include "windowing/window_messages.h"
#include "windowing/window_tree.h"

namespace {

void SetPushed(HWND button, bool pushed) {
  Window* record = FindWindowRecord(button);
  if (record == nullptr || record->pushed == pushed) return;
  record->pushed = pushed;
  MarkChanged();
}

// Releases the button; a press that was under way becomes its command.
void Release(HWND button, bool click) {
  const Window* record = FindWindowRecord(button);
  if (record == nullptr || !record->pushed) return;
  SetPushed(button, false);
  if (!click || !IsEnabledInTree(button)) return;
  SendMessageA(record->parent, WM_COMMAND, MAKEWPARAM(record->id, BN_CLICKED),
               reinterpret_cast<LPARAM>(button));
}

// A push button says whether it is the default one; other button types are buttons only.
LRESULT OnGetDialogCode(HWND button) {
  const Window* record = FindWindowRecord(button);
  switch (record->style & BS_TYPEMASK) {
    case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_PUSHBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    default: return DLGC_BUTTON;
  }
}

LRESULT OnKeyDown(HWND button, WPARAM key) {
  if (key == VK_SPACE && IsEnabledInTree(button)) SetPushed(button, true);
  return 0;
}

LRESULT OnKeyUp(HWND button, WPARAM key) {
  if (key == VK_SPACE) Release(button, true);
  return 0;
}

LRESULT OnButtonDown(HWND button) {
  if (!IsEnabledInTree(button)) return 0;
  ChangeCapture(button);
  SetFocus(button);
  SetPushed(button, true);
  return 0;
}

// The release counts as a click only inside the button.
LRESULT OnButtonUp(HWND button, LPARAM point) {
  if (CaptureWindow() == button) ChangeCapture(nullptr);
  const Window* record = FindWindowRecord(button);
  const int x = static_cast<short>(LOWORD(point));
  const int y = static_cast<short>(HIWORD(point));
  const bool inside = x >= 0 && y >= 0 && x < record->rect.right - record->rect.left &&
                      y < record->rect.bottom - record->rect.top;
  Release(button, inside);
  return 0;
}

}  // namespace

LRESULT ButtonWindowProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETDLGCODE: return OnGetDialogCode(button);
    case WM_KEYDOWN: return OnKeyDown(button, wParam);
    case WM_KEYUP: return OnKeyUp(button, wParam);
    case WM_LBUTTONDOWN: return OnButtonDown(button);
    case WM_LBUTTONUP: return OnButtonUp(button, lParam);
    case WM_KILLFOCUS: Release(button, false); return 0;
    default: return DefaultWindowProc(button, message, wParam, lParam);
  }
}
