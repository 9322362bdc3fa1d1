// Stands for the window manager's bookkeeping: handles, parents, children,
// focus and capture. No drawing and no input here.
#include "windowing/window_tree.h"

#include <algorithm>
#include <map>
#include <memory>

namespace {

std::map<uintptr_t, std::unique_ptr<Window>> g_windows;  // by handle value
uintptr_t g_nextHandle = 0x10010;                        // handles are never reused
unsigned g_revision = 0;
HWND g_focus = nullptr;
HWND g_capture = nullptr;

uintptr_t HandleValue(HWND window) { return reinterpret_cast<uintptr_t>(window); }

// Lookup without touching the last-error value, for walks inside the stand-in.
Window* Lookup(HWND window) {
  if (window == nullptr) return nullptr;
  const auto found = g_windows.find(HandleValue(window));
  return found == g_windows.end() ? nullptr : found->second.get();
}

void DestroyRecord(HWND window) {
  Window* record = Lookup(window);
  if (record == nullptr) return;
  const std::vector<HWND> children = record->children;
  for (HWND child : children) DestroyRecord(child);
  if (IsAncestorOrSelf(window, g_focus)) g_focus = nullptr;
  if (IsAncestorOrSelf(window, g_capture)) g_capture = nullptr;
  g_windows.erase(HandleValue(window));
}

}  // namespace

Window* FindWindowRecord(HWND window) {
  Window* record = Lookup(window);
  if (record == nullptr) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return record;
}

Window& AddWindow(WindowProcedure procedure, HWND parent) {
  auto record = std::make_unique<Window>();
  record->handle = reinterpret_cast<HWND>(g_nextHandle);
  g_nextHandle += 4;
  record->procedure = procedure;
  record->parent = parent;
  Window& added = *record;
  g_windows[HandleValue(added.handle)] = std::move(record);
  if (Window* parentRecord = Lookup(parent)) {
    parentRecord->children.push_back(added.handle);
  }
  MarkChanged();
  return added;
}

void RemoveWindowTree(HWND window) {
  // Windows sends WM_DESTROY to the parent first, then to its children.
  CallWindowProcedure(window, WM_DESTROY, 0, 0);
  if (const Window* record = Lookup(window)) {
    const std::vector<HWND> children = record->children;
    for (HWND child : children) CallWindowProcedure(child, WM_DESTROY, 0, 0);
  }
  const Window* record = Lookup(window);
  if (record == nullptr) return;
  if (Window* parentRecord = Lookup(record->parent)) {
    std::vector<HWND>& siblings = parentRecord->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
  }
  DestroyRecord(window);
  MarkChanged();
}

std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> result;
  for (const auto& entry : g_windows) {
    if (entry.second->parent == nullptr) result.push_back(entry.second->handle);
  }
  return result;
}

HWND RootWindow(HWND window) {
  for (const Window* record = Lookup(window); record != nullptr; record = Lookup(record->parent)) {
    if (record->parent == nullptr) return record->handle;
  }
  return nullptr;
}

bool IsAncestorOrSelf(HWND ancestor, HWND window) {
  if (ancestor == nullptr) return false;
  for (const Window* record = Lookup(window); record != nullptr; record = Lookup(record->parent)) {
    if (record->handle == ancestor) return true;
  }
  return false;
}

bool IsEnabledInTree(HWND window) {
  const Window* record = Lookup(window);
  for (; record != nullptr; record = Lookup(record->parent)) {
    if (record->style & WS_DISABLED) return false;
    if (record->parent == nullptr) return true;
  }
  return false;
}

bool IsVisibleInTree(HWND window) {
  const Window* record = Lookup(window);
  for (; record != nullptr; record = Lookup(record->parent)) {
    if (!(record->style & WS_VISIBLE)) return false;
    if (record->parent == nullptr) return true;
  }
  return false;
}

HWND ActiveWindow() {
  const std::vector<HWND> tops = TopLevelWindows();
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    if (IsVisibleInTree(*it) && IsEnabledInTree(*it)) return *it;
  }
  return nullptr;
}

LRESULT CallWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const Window* record = Lookup(window);
  if (record == nullptr || record->procedure == nullptr) return 0;
  return record->procedure(window, message, wParam, lParam);
}

void MarkChanged() { ++g_revision; }
unsigned ScreenRevision() { return g_revision; }

HWND FocusWindow() { return g_focus; }

void ChangeFocus(HWND window) {
  if (window == g_focus) return;
  const HWND previous = g_focus;
  g_focus = window;
  MarkChanged();
  if (previous != nullptr) CallWindowProcedure(previous, WM_KILLFOCUS, HandleValue(window), 0);
  if (window != nullptr && g_focus == window) {
    CallWindowProcedure(window, WM_SETFOCUS, HandleValue(previous), 0);
  }
}

HWND CaptureWindow() { return g_capture; }
void ChangeCapture(HWND window) { g_capture = window; }

void ClearWindowTree() {
  g_windows.clear();
  g_focus = nullptr;
  g_capture = nullptr;
  MarkChanged();
}
