// The read-only view of window records that screens and tests use.
#include "windowing/window_view.h"

#include "windowing/window_geometry.h"

bool ViewWindow(HWND window, WindowView* view) {
  const Window* record = FindWindowRecord(window);
  if (record == nullptr || view == nullptr) return false;
  view->handle = window;
  view->id = record->id;
  view->text = record->text;
  ScreenRect(window, &view->rect);
  view->client =
      RECT{view->rect.left + record->frame.left, view->rect.top + record->frame.top,
           view->rect.right - record->frame.right, view->rect.bottom - record->frame.bottom};
  view->visible = IsVisibleInTree(window);
  view->enabled = IsEnabledInTree(window);
  view->focused = FocusWindow() == window;
  return true;
}

std::vector<HWND> ChildWindows(HWND window) {
  const Window* record = FindWindowRecord(window);
  return record != nullptr ? record->children : std::vector<HWND>();
}
