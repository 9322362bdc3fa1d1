// Fits text to a window's cells.
#include "windowing/cell_paint.h"

std::string PaddedCells(const std::string& text, int width) {
  const size_t cells = static_cast<size_t>(width > 0 ? width : 0);
  std::string shown = text.substr(0, cells);
  shown.resize(cells, ' ');
  return shown;
}

std::string CentredCells(const std::string& text, int width) {
  if (width <= 0) return std::string();
  const std::string shown = text.substr(0, static_cast<size_t>(width));
  const int left = (width - static_cast<int>(shown.size())) / 2;
  std::string cells(static_cast<size_t>(width), ' ');
  cells.replace(static_cast<size_t>(left), shown.size(), shown);
  return cells;
}
