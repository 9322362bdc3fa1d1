// The dialog manager's order of controls: template order is tab order.
#include "dialog/dialog_navigation.h"

#include "windowing/window_messages.h"
#include "windowing/window_tree.h"

namespace {

bool IsTabStop(HWND control) {
  const Window* record = FindWindowRecord(control);
  return record != nullptr && (record->style & WS_TABSTOP) && IsVisibleInTree(control) &&
         IsEnabledInTree(control);
}

LRESULT DialogCode(HWND control) { return SendMessageA(control, WM_GETDLGCODE, 0, 0); }

}  // namespace

HWND NextTabItem(HWND dialog, HWND from, bool backwards) {
  const Window* record = FindWindowRecord(dialog);
  if (record == nullptr) return nullptr;
  const std::vector<HWND>& controls = record->children;
  const int count = static_cast<int>(controls.size());
  int start = backwards ? count : -1;
  for (int i = 0; i < count; ++i) {
    if (controls[i] == from) start = i;
  }
  for (int step = 1; step <= count; ++step) {
    const int offset = backwards ? -step : step;
    const HWND candidate = controls[((start + offset) % count + count) % count];
    if (IsTabStop(candidate)) return candidate;
  }
  return nullptr;
}

int DefaultButtonId(HWND dialog) {
  const Window* record = FindWindowRecord(dialog);
  if (record == nullptr) return IDOK;
  for (HWND control : record->children) {
    if (DialogCode(control) & DLGC_DEFPUSHBUTTON) return FindWindowRecord(control)->id;
  }
  return IDOK;
}

bool IsPushButton(HWND window) {
  return FindWindowRecord(window) != nullptr &&
         (DialogCode(window) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}
