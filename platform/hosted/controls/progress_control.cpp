// Stands for the common controls' progress bar class "msctls_progress32":
// a position within a range (0 to 100 until set), clamped to it, kept as the
// class's own state, and shown in cells as "[####....]".
#include "controls/progress_control.h"

#include <string>

#include "windowing/cell_paint.h"
#include "windowing/default_window_proc.h"
#include "windowing/window_tree.h"

namespace {

struct ProgressState {
  int position = 0;
  int rangeMin = 0;
  int rangeMax = 100;
};

int Clamp(int value, int low, int high) {
  return value < low ? low : (value > high ? high : value);
}

LRESULT OnSetPosition(ProgressState& bar, WPARAM position) {
  const int previous = bar.position;
  bar.position = Clamp(static_cast<int>(position), bar.rangeMin, bar.rangeMax);
  if (bar.position != previous) MarkChanged();
  return previous;
}

LRESULT OnSetRange(ProgressState& bar, LPARAM range) {
  const LRESULT previous = static_cast<LRESULT>(MAKEWPARAM(bar.rangeMin, bar.rangeMax));
  bar.rangeMin = LOWORD(range);
  bar.rangeMax = HIWORD(range);
  bar.position = Clamp(bar.position, bar.rangeMin, bar.rangeMax);
  MarkChanged();
  return previous;
}

// The filled share of the range, rounded down.
LRESULT OnPaintCells(const ProgressState& bar, LPARAM paint) {
  CellPaint* cells = reinterpret_cast<CellPaint*>(paint);
  if (cells == nullptr) return FALSE;
  const int width = cells->width;
  cells->style = CellStyle::Normal;
  if (width < 2) {
    cells->cells = PaddedCells("", width);
    return TRUE;
  }
  const int inner = width - 2;
  const int span = bar.rangeMax - bar.rangeMin;
  const int filled = Clamp(span > 0 ? (bar.position - bar.rangeMin) * inner / span : 0, 0, inner);
  cells->cells = "[" + std::string(static_cast<size_t>(filled), '#') +
                 std::string(static_cast<size_t>(inner - filled), '.') + "]";
  return TRUE;
}

}  // namespace

LRESULT ProgressWindowProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* record = FindWindowRecord(control);
  ProgressState* bar =
      record != nullptr ? ClassStateOf<ProgressState>(*record, ProgressWindowProc) : nullptr;
  if (bar == nullptr) return 0;
  switch (message) {
    case PBM_SETPOS: return OnSetPosition(*bar, wParam);
    case PBM_GETPOS: return bar->position;
    case PBM_SETRANGE: return OnSetRange(*bar, lParam);
    case kPaintCellsMessage: return OnPaintCells(*bar, lParam);
    default: return DefaultWindowProc(control, message, wParam, lParam);
  }
}
