// Lays a dialog out in terminal cells from its windows' pixel rectangles.
#include "terminal/terminal_layout.h"

namespace {

constexpr char kCloseBox[] = "[x]";
constexpr int kCloseBoxWidth = 3;

int CellColumn(int pixels) { return (pixels + kCellWidth / 2) / kCellWidth; }

// The control paints its own cells (its class knows how it looks).
void PaintItem(HWND control, CellItem* item) {
  CellPaint paint;
  paint.width = item->width;
  if (!SendMessageA(control, kPaintCellsMessage, 0, reinterpret_cast<LPARAM>(&paint)) ||
      static_cast<int>(paint.cells.size()) != item->width) {
    paint.cells = PaddedCells(paint.cells, item->width);
  }
  item->cells = paint.cells;
  item->style = paint.style;
}

bool PlaceItem(const WindowView& dialog, HWND control, int clientCols, int clientRows,
               CellItem* item) {
  if (!ViewWindow(control, &item->window) || !item->window.visible) return false;
  const RECT& rect = item->window.rect;
  const int left = CellColumn(rect.left - dialog.client.left);
  int right = CellColumn(rect.right - dialog.client.left);
  const int middle = ((rect.top + rect.bottom) / 2 - dialog.client.top) / kCellHeight;
  if (right > clientCols) right = clientCols;
  if (left >= right || middle < 0 || middle >= clientRows) return false;
  item->row = kClientTopRow + middle;
  item->col = 1 + left;
  item->width = right - left;
  PaintItem(control, item);
  return true;
}

}  // namespace

bool LayOutDialog(HWND dialog, DialogLayout* layout) {
  WindowView view;
  if (!ViewWindow(dialog, &view)) return false;
  const int clientWidth = view.client.right - view.client.left;
  const int clientHeight = view.client.bottom - view.client.top;
  const int clientCols = (clientWidth + kCellWidth - 1) / kCellWidth;
  const int clientRows = (clientHeight + kCellHeight - 1) / kCellHeight;
  layout->dialog = dialog;
  layout->width = clientCols + 2;
  layout->height = clientRows + kClientTopRow + 1;
  const int captionWidth = clientCols - kCloseBoxWidth - 1;
  layout->caption = " " + PaddedCells(view.text, captionWidth) + kCloseBox;
  layout->items.clear();
  for (HWND control : ChildWindows(dialog)) {
    CellItem item;
    if (PlaceItem(view, control, clientCols, clientRows, &item)) layout->items.push_back(item);
  }
  return true;
}

int CentredCell(int available, int size) { return available > size ? (available - size) / 2 : 0; }

CellTarget HitTestCell(const DialogLayout& layout, int row, int col, POINT* screenPoint) {
  const int closeBoxCol = layout.width - 1 - kCloseBoxWidth;
  if (row == 1 && col >= closeBoxCol && col < closeBoxCol + kCloseBoxWidth) {
    return CellTarget::CloseBox;
  }
  for (const CellItem& item : layout.items) {
    if (row == item.row && col >= item.col && col < item.col + item.width) {
      const RECT& rect = item.window.rect;
      *screenPoint = POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
      return CellTarget::Point;
    }
  }
  WindowView dialog;
  if (row < kClientTopRow || row >= layout.height - 1 || col < 1 || col >= layout.width - 1 ||
      !ViewWindow(layout.dialog, &dialog)) {
    return CellTarget::None;
  }
  *screenPoint = POINT{dialog.client.left + (col - 1) * kCellWidth + kCellWidth / 2,
                       dialog.client.top + (row - kClientTopRow) * kCellHeight + kCellHeight / 2};
  return CellTarget::Point;
}
