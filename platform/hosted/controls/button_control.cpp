// Stands for the push button class: Space or a mouse click inside it presses
// it, and a press sends BN_CLICKED to the parent unless the button is disabled.
// Keeps its own state (held down or not) and shows itself in cells.
#include "controls/button_control.h"

#include "windowing/cell_paint.h"
#include "windowing/default_window_proc.h"
#include "windowing/window_messages.h"
#include "windowing/window_tree.h"

namespace {

struct ButtonState {
  bool pushed = false;  // held down by Space or the mouse
};

ButtonState* StateOf(HWND button) {
  Window* record = FindWindowRecord(button);
  return record != nullptr ? ClassStateOf<ButtonState>(*record, ButtonWindowProc) : nullptr;
}

bool IsPushed(HWND button) {
  const ButtonState* state = StateOf(button);
  return state != nullptr && state->pushed;
}

void SetPushed(HWND button, bool pushed) {
  ButtonState* state = StateOf(button);
  if (state == nullptr || state->pushed == pushed) return;
  state->pushed = pushed;
  MarkChanged();
}

// Releases the button; a press that was under way becomes its command.
void Release(HWND button, bool click) {
  const Window* record = FindWindowRecord(button);
  if (record == nullptr || !IsPushed(button)) return;
  SetPushed(button, false);
  if (!click || !IsEnabledInTree(button)) return;
  SendMessageA(record->parent, WM_COMMAND, MAKEWPARAM(record->id, BN_CLICKED),
               reinterpret_cast<LPARAM>(button));
}

// A push button says whether it is the default one; other button types are buttons only.
LRESULT OnGetDialogCode(HWND button) {
  const Window* record = FindWindowRecord(button);
  switch (record->style & BS_TYPEMASK) {
    case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_PUSHBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    default: return DLGC_BUTTON;
  }
}

LRESULT OnKeyDown(HWND button, WPARAM key) {
  if (key == VK_SPACE && IsEnabledInTree(button)) SetPushed(button, true);
  return 0;
}

LRESULT OnKeyUp(HWND button, WPARAM key) {
  if (key == VK_SPACE) Release(button, true);
  return 0;
}

LRESULT OnButtonDown(HWND button) {
  if (!IsEnabledInTree(button)) return 0;
  ChangeCapture(button);
  SetFocus(button);
  SetPushed(button, true);
  return 0;
}

// The release counts as a click only inside the button.
LRESULT OnButtonUp(HWND button, LPARAM point) {
  if (CaptureWindow() == button) ChangeCapture(nullptr);
  const Window* record = FindWindowRecord(button);
  const int x = static_cast<short>(LOWORD(point));
  const int y = static_cast<short>(HIWORD(point));
  const bool inside = x >= 0 && y >= 0 && x < record->rect.right - record->rect.left &&
                      y < record->rect.bottom - record->rect.top;
  Release(button, inside);
  return 0;
}

// "[  OK  ]" usable, "[> OK <]" focused, "(  OK  )" disabled; dim when
// disabled, reversed while held down, bold with the focus.
LRESULT OnPaintCells(HWND button, LPARAM paint) {
  CellPaint* cells = reinterpret_cast<CellPaint*>(paint);
  const Window* record = FindWindowRecord(button);
  if (cells == nullptr || record == nullptr) return FALSE;
  const int width = cells->width;
  const bool enabled = IsEnabledInTree(button);
  const bool focused = FocusWindow() == button;
  if (width < 4) {
    cells->cells = PaddedCells(record->text, width);
  } else if (!enabled) {
    cells->cells = "(" + CentredCells(record->text, width - 2) + ")";
  } else if (focused) {
    cells->cells = "[>" + CentredCells(record->text, width - 4) + "<]";
  } else {
    cells->cells = "[" + CentredCells(record->text, width - 2) + "]";
  }
  cells->style = !enabled           ? CellStyle::Dim
                 : IsPushed(button) ? CellStyle::Reverse
                 : focused          ? CellStyle::Bold
                                    : CellStyle::Normal;
  return TRUE;
}

}  // namespace

LRESULT ButtonWindowProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETDLGCODE: return OnGetDialogCode(button);
    case WM_KEYDOWN: return OnKeyDown(button, wParam);
    case WM_KEYUP: return OnKeyUp(button, wParam);
    case WM_LBUTTONDOWN: return OnButtonDown(button);
    case WM_LBUTTONUP: return OnButtonUp(button, lParam);
    case WM_KILLFOCUS: Release(button, false); return 0;
    case kPaintCellsMessage: return OnPaintCells(button, lParam);
    default: return DefaultWindowProc(button, message, wParam, lParam);
  }
}
