// Dialog-unit arithmetic of the hosted screen; the metrics are in dialog_units.h.
#include "dialog/dialog_units.h"

namespace {

// a * b / c rounded half away from zero, as Windows' MulDiv.
int MulDiv(int a, int b, int c) {
  const long long product = static_cast<long long>(a) * b;
  const long long half = c / 2;
  return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

}  // namespace

BaseUnits TemplateBaseUnits(const DialogTemplate& dialog) {
  if (!dialog.hasFont || dialog.pointSize == 0) return BaseUnits{8, 16};
  BaseUnits units{MulDiv(dialog.pointSize, 6, 8), MulDiv(dialog.pointSize, 13, 8)};
  if (units.x < 1) units.x = 1;
  if (units.y < 1) units.y = 1;
  return units;
}

RECT DialogUnitsToPixels(int x, int y, int cx, int cy, BaseUnits units) {
  RECT rect;
  rect.left = MulDiv(x, units.x, 4);
  rect.top = MulDiv(y, units.y, 8);
  rect.right = rect.left + MulDiv(cx, units.x, 4);
  rect.bottom = rect.top + MulDiv(cy, units.y, 8);
  return rect;
}

FrameInsets FrameForStyle(DWORD style) {
  int edge = 0;
  if (style & (WS_DLGFRAME | DS_MODALFRAME)) {
    edge = kDialogFrame;
  } else if (style & WS_BORDER) {
    edge = kBorder;
  }
  const int caption = (style & WS_CAPTION) == WS_CAPTION ? kCaptionHeight : 0;
  return FrameInsets{edge, edge + caption, edge, edge};
}
