// Stands for the common controls' progress bar class "msctls_progress32":
// a position within a range (0 to 100 until set), clamped to it.
#include "controls/progress_control.h"

#include "windowing/default_window_proc.h"
#include "windowing/window_tree.h"

namespace {

int Clamp(int value, int low, int high) {
  return value < low ? low : (value > high ? high : value);
}

LRESULT OnSetPosition(Window& bar, WPARAM position) {
  const int previous = bar.position;
  bar.position = Clamp(static_cast<int>(position), bar.rangeMin, bar.rangeMax);
  if (bar.position != previous) MarkChanged();
  return previous;
}

LRESULT OnSetRange(Window& bar, LPARAM range) {
  const LRESULT previous = static_cast<LRESULT>(MAKEWPARAM(bar.rangeMin, bar.rangeMax));
  bar.rangeMin = LOWORD(range);
  bar.rangeMax = HIWORD(range);
  bar.position = Clamp(bar.position, bar.rangeMin, bar.rangeMax);
  MarkChanged();
  return previous;
}

}  // namespace

LRESULT ProgressWindowProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* bar = FindWindowRecord(control);
  if (bar == nullptr) return 0;
  switch (message) {
    case PBM_SETPOS: return OnSetPosition(*bar, wParam);
    case PBM_GETPOS: return bar->position;
    case PBM_SETRANGE: return OnSetRange(*bar, lParam);
    default: return DefaultWindowProc(control, message, wParam, lParam);
  }
}
