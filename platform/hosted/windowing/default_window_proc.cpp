// Stands for the default window procedure: window text, Alt+F4 and the
// close command, and the text as the window's cells, for every window class
// that does not handle them itself.
#include "windowing/default_window_proc.h"

#include <string.h>

#include "windowing/cell_paint.h"
#include "windowing/message_queue.h"
#include "windowing/window_messages.h"
#include "windowing/window_tree.h"

namespace {

constexpr WPARAM kSystemCommandMask = 0xFFF0;  // the low four bits are the system's own

LRESULT CopyText(const Window& window, WPARAM bufferSize, LPARAM buffer) {
  char* out = reinterpret_cast<char*>(buffer);
  if (out == nullptr || bufferSize == 0) return 0;
  size_t length = window.text.size();
  if (length > bufferSize - 1) length = bufferSize - 1;
  memcpy(out, window.text.data(), length);
  out[length] = '\0';
  return static_cast<LRESULT>(length);
}

LRESULT SetText(Window& window, LPARAM text) {
  const char* in = reinterpret_cast<const char*>(text);
  window.text = in != nullptr ? in : "";
  MarkChanged();
  return TRUE;
}

// Alt+F4 asks the top-level window to close, as its system menu's Close does.
LRESULT OnSystemKey(HWND window, WPARAM key, LPARAM flags) {
  if (key == VK_F4 && (HIWORD(flags) & KF_ALTDOWN)) {
    PostToQueue(RootWindow(window), WM_SYSCOMMAND, SC_CLOSE, 0);
  }
  return 0;
}

LRESULT PaintText(const Window& window, LPARAM paint) {
  CellPaint* cells = reinterpret_cast<CellPaint*>(paint);
  if (cells == nullptr) return FALSE;
  cells->cells = PaddedCells(window.text, cells->width);
  cells->style = CellStyle::Normal;
  return TRUE;
}

LRESULT OnSystemCommand(HWND window, WPARAM command) {
  if ((command & kSystemCommandMask) == SC_CLOSE) return SendMessageA(window, WM_CLOSE, 0, 0);
  return 0;
}

}  // namespace

LRESULT DefaultWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* record = FindWindowRecord(window);
  if (record == nullptr) return 0;
  switch (message) {
    case WM_GETTEXT: return CopyText(*record, wParam, lParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(record->text.size());
    case WM_SETTEXT: return SetText(*record, lParam);
    case WM_SYSKEYDOWN: return OnSystemKey(window, wParam, lParam);
    case WM_SYSCOMMAND: return OnSystemCommand(window, wParam);
    case WM_CLOSE: DestroyWindow(window); return 0;
    case kPaintCellsMessage: return PaintText(*record, lParam);
    default: return 0;
  }
}
