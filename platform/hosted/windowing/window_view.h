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
  int id = 0;
  std::string text;
  RECT rect = {0, 0, 0, 0};    // screen pixels
  RECT client = {0, 0, 0, 0};  // screen pixels
  bool visible = false;        // itself and every ancestor
  bool enabled = false;        // itself and every ancestor
  bool focused = false;
};

bool ViewWindow(HWND window, WindowView* view);

// A window's children in tab order.
std::vector<HWND> ChildWindows(HWND window);

#endif
