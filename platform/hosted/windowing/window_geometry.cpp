// Stands for the window manager's coordinate rules: a child's rectangle is
// relative to its parent's client area, whose origin lies inside the frame.
#include "windowing/window_geometry.h"

#include "windowing/window_tree.h"

namespace {

bool Contains(const RECT& rect, POINT point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top &&
         point.y < rect.bottom;
}

// The deepest visible child of window containing the point, or window itself.
HWND DeepestAt(HWND window, POINT screenPoint) {
  const Window* record = FindWindowRecord(window);
  if (record == nullptr) return nullptr;
  for (HWND child : record->children) {
    RECT rect;
    if (IsVisibleInTree(child) && ScreenRect(child, &rect) && Contains(rect, screenPoint)) {
      return IsEnabledInTree(child) ? DeepestAt(child, screenPoint) : window;
    }
  }
  return window;
}

}  // namespace

bool ScreenRect(HWND window, RECT* rect) {
  const Window* record = FindWindowRecord(window);
  if (record == nullptr) return false;
  const POINT origin = record->parent ? ClientOrigin(record->parent) : POINT{0, 0};
  rect->left = record->rect.left + origin.x;
  rect->top = record->rect.top + origin.y;
  rect->right = record->rect.right + origin.x;
  rect->bottom = record->rect.bottom + origin.y;
  return true;
}

POINT ClientOrigin(HWND window) {
  RECT rect;
  const Window* record = FindWindowRecord(window);
  if (record == nullptr || !ScreenRect(window, &rect)) return POINT{0, 0};
  return POINT{rect.left + record->frame.left, rect.top + record->frame.top};
}

HWND WindowAtPoint(POINT screenPoint) {
  const std::vector<HWND> tops = TopLevelWindows();
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    RECT rect;
    if (IsVisibleInTree(*it) && ScreenRect(*it, &rect) && Contains(rect, screenPoint)) {
      return IsEnabledInTree(*it) ? DeepestAt(*it, screenPoint) : nullptr;
    }
  }
  return nullptr;
}
