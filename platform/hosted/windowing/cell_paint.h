// How a window shows itself in a terminal's cells: the screen asks each
// control with kPaintCellsMessage, and the control's class answers, so the
// screen knows no window class. One cell stands for one character.
#ifndef MARLUN_HOSTED_WINDOWING_CELL_PAINT_H
#define MARLUN_HOSTED_WINDOWING_CELL_PAINT_H

#include <string>

#include "win32.h"

// Sent with lParam a CellPaint*; a private message of the stand-in, in the
// range Windows keeps for the system's own.
constexpr UINT kPaintCellsMessage = 0x03F0;

enum class CellStyle { Normal, Dim, Reverse, Bold };

struct CellPaint {
  int width = 0;      // in: the cells the window covers
  std::string cells;  // out: exactly width characters
  CellStyle style = CellStyle::Normal;
};

// text cut or padded with spaces to width cells, from the left or centred.
std::string PaddedCells(const std::string& text, int width);
std::string CentredCells(const std::string& text, int width);

#endif
