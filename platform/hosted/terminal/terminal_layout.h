// How a dialog is laid out in terminal cells. One cell stands for 6 x 13
// pixels, the dialog font's base units, so text takes one cell per character.
// The frame: a border, the caption line with a close box, a rule, the client.
#ifndef MARLUN_HOSTED_TERMINAL_LAYOUT_H
#define MARLUN_HOSTED_TERMINAL_LAYOUT_H

#include <string>
#include <vector>

#include "win32.h"
#include "windowing/cell_paint.h"
#include "windowing/window_view.h"

constexpr int kCellWidth = 6;
constexpr int kCellHeight = 13;
constexpr int kClientTopRow = 3;  // border, caption, rule

struct CellItem {
  WindowView window;
  int row = 0;  // within the dialog's cells, frame included
  int col = 0;
  int width = 0;
  std::string cells;  // what is drawn, exactly `width` characters, as the control paints it
  CellStyle style = CellStyle::Normal;
};

struct DialogLayout {
  HWND dialog = nullptr;
  int width = 0;  // cells, frame included
  int height = 0;
  std::string caption;  // the caption line between the borders
  std::vector<CellItem> items;
};

// The layout of a dialog as it is now; false for a window that is not there.
bool LayOutDialog(HWND dialog, DialogLayout* layout);

// The top-left cell that centres a box of `size` cells in `available` (0 when it can't).
int CentredCell(int available, int size);

// What a click on a dialog's cell means: the close box, a point in screen
// pixels (the centre of the control under it, else of the cell), or nothing.
enum class CellTarget { None, CloseBox, Point };
CellTarget HitTestCell(const DialogLayout& layout, int row, int col, POINT* screenPoint);

#endif
