// A read-only view of the hosted windows, for the screen that shows them and
// for tests that check them.
#ifndef MARLUN_HOSTED_WINDOW_VIEW_H
#define MARLUN_HOSTED_WINDOW_VIEW_H

#include <string>
#include <vector>

#include "win32.h"
#include "windowing/window_tree.h"

struct WindowView {
  HWND handle = nullptr;
  WindowKind kind = WindowKind::Static;
  int id = 0;
  std::string text;
  RECT rect = {0, 0, 0, 0};    // screen pixels
  RECT client = {0, 0, 0, 0};  // screen pixels
  bool visible = false;        // itself and every ancestor
  bool enabled = false;        // itself and every ancestor
  bool focused = false;
  bool pushed = false;
  bool isDefault = false;  // a BS_DEFPUSHBUTTON
  int position = 0, rangeMin = 0, rangeMax = 100;
};

bool ViewWindow(HWND window, WindowView* view);

// A window's children in tab order.
std::vector<HWND> ChildWindows(HWND window);

#endif
