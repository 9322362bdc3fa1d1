// Stands for the window calls the program makes on its dialog and controls:
// placement, showing, enabling, focus, lookup by id, sending, destroying,
// and the screen's metrics.
#include "windowing/message_queue.h"
#include "windowing/window_geometry.h"
#include "windowing/window_tree.h"
#include "windowing/windowing_host.h"

namespace {

// SW_FORCEMINIMIZE, the last show command there is; ShowWindow refuses any above it.
constexpr unsigned kLastShowCommand = 11;

bool ShowCommandActivates(int showCommand) {
  return showCommand != SW_HIDE && showCommand != SW_SHOWNOACTIVATE && showCommand != SW_SHOWNA &&
         showCommand != SW_SHOWMINNOACTIVE && showCommand != SW_MINIMIZE;
}

// A top-level window that is shown and activated takes the focus, which a
// dialog passes on to its control.
void Activate(HWND window) {
  if (IsAncestorOrSelf(window, FocusWindow())) return;
  ChangeFocus(window);
}

// The dialog remembers which of its controls had the focus last.
void RememberFocus(HWND window) {
  const HWND root = RootWindow(window);
  Window* rootRecord = FindWindowRecord(root);
  if (rootRecord != nullptr && root != window) rootRecord->savedFocus = window;
}

}  // namespace

int WINAPI GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN: return kScreenWidth;
    case SM_CYSCREEN: return kScreenHeight;
    default: return 0;
  }
}

BOOL WINAPI GetWindowRect(HWND window, LPRECT rect) {
  if (rect == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return ScreenRect(window, rect) ? TRUE : FALSE;
}

BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
  Window* record = FindWindowRecord(window);
  if (record == nullptr) return FALSE;
  record->rect = RECT{x, y, x + (width > 0 ? width : 0), y + (height > 0 ? height : 0)};
  MarkChanged();
  if (repaint) RepaintHost();
  return TRUE;
}

// A show command above the last one fails and changes nothing, as observed
// under Wine; Windows documents no such value.
BOOL WINAPI ShowWindow(HWND window, int showCommand) {
  Window* record = FindWindowRecord(window);
  if (record == nullptr || static_cast<unsigned>(showCommand) > kLastShowCommand) return FALSE;
  const BOOL wasVisible = (record->style & WS_VISIBLE) ? TRUE : FALSE;
  if (showCommand == SW_HIDE) {
    record->style &= ~static_cast<DWORD>(WS_VISIBLE);
  } else {
    record->style |= WS_VISIBLE;
  }
  MarkChanged();
  if (record->parent == nullptr && ShowCommandActivates(showCommand)) Activate(window);
  return wasVisible;
}

// Its own WS_VISIBLE and every ancestor's, as Windows documents it.
BOOL WINAPI IsWindowVisible(HWND window) { return IsVisibleInTree(window) ? TRUE : FALSE; }

BOOL WINAPI UpdateWindow(HWND window) {
  if (FindWindowRecord(window) == nullptr) return FALSE;
  RepaintHost();
  return TRUE;
}

BOOL WINAPI EnableWindow(HWND window, BOOL enable) {
  Window* record = FindWindowRecord(window);
  if (record == nullptr) return FALSE;
  const BOOL wasDisabled = (record->style & WS_DISABLED) ? TRUE : FALSE;
  if (enable) {
    record->style &= ~static_cast<DWORD>(WS_DISABLED);
  } else {
    record->style |= WS_DISABLED;
    // A disabled window keeps neither the focus nor the mouse.
    if (IsAncestorOrSelf(window, FocusWindow())) ChangeFocus(nullptr);
    if (IsAncestorOrSelf(window, CaptureWindow())) ChangeCapture(nullptr);
  }
  MarkChanged();
  if (wasDisabled != !enable) SendMessageA(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled;
}

HWND WINAPI SetFocus(HWND window) {
  const HWND previous = FocusWindow();
  if (window == nullptr) {
    ChangeFocus(nullptr);
    return previous;
  }
  if (FindWindowRecord(window) == nullptr || !IsEnabledInTree(window)) return nullptr;
  RememberFocus(window);
  ChangeFocus(window);
  return previous;
}

HWND WINAPI GetDlgItem(HWND dialog, int id) {
  const Window* record = FindWindowRecord(dialog);
  if (record == nullptr) return nullptr;
  for (HWND control : record->children) {
    const Window* child = FindWindowRecord(control);
    if (static_cast<WORD>(child->id) == static_cast<WORD>(id)) return control;
  }
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (FindWindowRecord(window) == nullptr) return 0;
  return CallWindowProcedure(window, message, wParam, lParam);
}

BOOL WINAPI DestroyWindow(HWND window) {
  if (FindWindowRecord(window) == nullptr) return FALSE;
  DropMessagesFor(window);
  RemoveWindowTree(window);
  RepaintHost();
  return TRUE;
}
