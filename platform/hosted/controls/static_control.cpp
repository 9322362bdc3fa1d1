// Stands for the static text class: shows its text and takes no input.
#include "controls/static_control.h"

#include "windowing/default_window_proc.h"
#include "windowing/window_messages.h"

LRESULT StaticWindowProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETDLGCODE: return DLGC_STATIC;
    default: return DefaultWindowProc(control, message, wParam, lParam);
  }
}
