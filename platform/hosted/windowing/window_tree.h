// The hosted windows: one record per window, its handle, and the tree they form.
// Internal to the stand-in; the program sees only HWND values. Knows no window
// class: each record carries the procedure its class handed over, and the
// state that class keeps of its own.
#ifndef MARLUN_HOSTED_WINDOW_TREE_H
#define MARLUN_HOSTED_WINDOW_TREE_H

#include <memory>
#include <string>
#include <vector>

#include "win32.h"

// A window procedure, as its class hands it over when a window is made.
using WindowProcedure = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The non-client edges of a window: its rectangle minus these is the client area.
struct FrameInsets {
  int left, top, right, bottom;
};

struct Window {
  HWND handle = nullptr;
  HWND parent = nullptr;
  WindowProcedure procedure = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  int id = 0;
  std::string text;
  RECT rect = {0, 0, 0, 0};  // in the parent's client coordinates; screen for top level
  FrameInsets frame = {0, 0, 0, 0};
  std::vector<HWND> children;        // in creation order, which is the tab order
  HWND savedFocus = nullptr;         // a top-level window's focused control while it is inactive
  std::shared_ptr<void> classState;  // what the window's class keeps of its own
};

// The state that the window's class keeps, made on first use, when the window
// is of the class whose procedure is classProcedure; null for a window of
// another class (that class's procedure called on it), whose state is its own.
template <typename State>
State* ClassStateOf(Window& window, WindowProcedure classProcedure) {
  if (window.procedure != classProcedure) return nullptr;
  if (window.classState == nullptr) window.classState = std::make_shared<State>();
  return static_cast<State*>(window.classState.get());
}

// The record of a live window, or null (and ERROR_INVALID_WINDOW_HANDLE) for any other value.
Window* FindWindowRecord(HWND window);

// Creates a record with a fresh handle, added as the last child of its parent.
Window& AddWindow(WindowProcedure procedure, HWND parent);

// Removes a window and its descendants (after WM_DESTROY to each) from the tree.
void RemoveWindowTree(HWND window);

// Every top-level window, oldest first.
std::vector<HWND> TopLevelWindows();

// The window itself when it is top level, else its top-level ancestor.
HWND RootWindow(HWND window);

bool IsAncestorOrSelf(HWND ancestor, HWND window);

// A window and all its ancestors are enabled / have WS_VISIBLE.
bool IsEnabledInTree(HWND window);
bool IsVisibleInTree(HWND window);

// The newest visible, enabled top-level window: the one that takes keys when
// nothing has the focus.
HWND ActiveWindow();

// The window's own procedure; 0 for a window that is not there.
LRESULT CallWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Counts every change that a screen would show, so a screen redraws only on change.
void MarkChanged();
unsigned ScreenRevision();

// The keyboard focus and the mouse capture of the one thread.
HWND FocusWindow();
void ChangeFocus(HWND window);
HWND CaptureWindow();
void ChangeCapture(HWND window);

// Forgets every window, the focus and the capture (tests start from nothing).
void ClearWindowTree();

#endif
