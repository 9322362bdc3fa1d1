// Lays a dialog out in terminal cells from its windows' pixel rectangles.
#include "terminal/terminal_layout.h"

namespace {

constexpr char kCloseBox[] = "[x]";
constexpr int kCloseBoxWidth = 3;

int CellColumn(int pixels) { return (pixels + kCellWidth / 2) / kCellWidth; }

std::string Centred(const std::string& text, int width) {
  if (width <= 0) return std::string();
  const std::string shown = text.substr(0, static_cast<size_t>(width));
  const int left = (width - static_cast<int>(shown.size())) / 2;
  std::string cells(static_cast<size_t>(width), ' ');
  cells.replace(static_cast<size_t>(left), shown.size(), shown);
  return cells;
}

std::string Padded(const std::string& text, int width) {
  std::string cells = text.substr(0, static_cast<size_t>(width > 0 ? width : 0));
  cells.resize(static_cast<size_t>(width > 0 ? width : 0), ' ');
  return cells;
}

// "[####....]": the filled share of the range, rounded down.
std::string BarCells(const WindowView& bar, int width) {
  if (width < 2) return Padded("", width);
  const int inner = width - 2;
  const int span = bar.rangeMax - bar.rangeMin;
  int filled = span > 0 ? (bar.position - bar.rangeMin) * inner / span : 0;
  if (filled < 0) filled = 0;
  if (filled > inner) filled = inner;
  return "[" + std::string(static_cast<size_t>(filled), '#') +
         std::string(static_cast<size_t>(inner - filled), '.') + "]";
}

// "[  OK  ]" usable, "[> OK <]" focused, "(  OK  )" disabled.
std::string ButtonCells(const WindowView& button, int width) {
  if (width < 4) return Padded(button.text, width);
  if (!button.enabled) return "(" + Centred(button.text, width - 2) + ")";
  if (button.focused) return "[>" + Centred(button.text, width - 4) + "<]";
  return "[" + Centred(button.text, width - 2) + "]";
}

std::string ItemCells(const WindowView& control, int width) {
  switch (control.kind) {
    case WindowKind::Progress: return BarCells(control, width);
    case WindowKind::Button: return ButtonCells(control, width);
    default: return Padded(control.text, width);
  }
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
  item->cells = ItemCells(item->window, item->width);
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
  layout->caption = " " + Padded(view.text, captionWidth) + kCloseBox;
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
