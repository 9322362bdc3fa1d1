// Dialog units to pixels, and the frame a window's style puts round its client.
//
// Metrics of the hosted screen (96 dpi, classic frames):
// - 8-point "MS Sans Serif" has base units 6 x 13 pixels, as on Windows: one
//   horizontal dialog unit is 6/4 px, one vertical 13/8 px, so the 127 x 68
//   dialog has a 191 x 111 pixel client area. Other sizes scale from these;
//   a template without DS_SETFONT uses the system font's 8 x 16.
// - A dialog frame (DS_MODALFRAME, WS_DLGFRAME, WS_CAPTION) is 3 px on each
//   side, a caption 18 px more at the top, a plain WS_BORDER 1 px.
#ifndef MARLUN_HOSTED_DIALOG_UNITS_H
#define MARLUN_HOSTED_DIALOG_UNITS_H

#include "dialog/dialog_template.h"
#include "windowing/window_tree.h"

struct BaseUnits {
  int x;
  int y;
};

constexpr int kDialogFrame = 3;
constexpr int kCaptionHeight = 18;
constexpr int kBorder = 1;

BaseUnits TemplateBaseUnits(const DialogTemplate& dialog);

// A rectangle in dialog units as pixels: x * baseX / 4 and y * baseY / 8,
// rounded to the nearest pixel as Windows' MapDialogRect does.
RECT DialogUnitsToPixels(int x, int y, int cx, int cy, BaseUnits units);

// The non-client edges of a window with the given style.
FrameInsets FrameForStyle(DWORD style);

#endif
