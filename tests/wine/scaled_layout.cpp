// Scaled layout: the window's size against the scale, and each control's text
// measured with the control's own font against its client area.
#include "scaled_layout.h"

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>

#include "probe_report.h"
#include "template_check.h"

namespace {

INT_PTR CALLBACK DefaultHandling(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// One control's text against its client area: one line for a button, as many
// as word wrapping makes for a static text.
void CheckTextFits(HWND control) {
  char text[128] = "";
  char className[32] = "";
  GetWindowTextA(control, text, sizeof text);
  GetClassNameA(control, className, sizeof className);
  if (text[0] == '\0' || lstrcmpiA(className, PROGRESS_CLASSA) == 0) return;
  RECT client;
  GetClientRect(control, &client);
  HDC dc = GetDC(control);
  HGDIOBJ previous =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)));
  SIZE line;
  GetTextExtentPoint32A(dc, text, lstrlenA(text), &line);
  RECT wrapped = {0, 0, client.right, 0};
  DrawTextA(dc, text, -1, &wrapped, DT_CALCRECT | DT_WORDBREAK);
  SelectObject(dc, previous);
  ReleaseDC(control, dc);
  const bool fits =
      line.cx <= client.right && line.cy <= client.bottom && wrapped.bottom <= client.bottom;
  char what[200];
  std::snprintf(what, sizeof what, "scaled: \"%s\" fits its control", text);
  Check(fits, what, "text %ldx%ld (wrapped height %ld) in %ldx%ld", line.cx, line.cy,
        wrapped.bottom, client.right, client.bottom);
}

}  // namespace

HWND CreateTemplateCopy(const char* exePath, HMODULE* module) {
  InitCommonControls();
  *module = LoadLibraryExA(exePath, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  DWORD size = 0;
  const DLGTEMPLATE* dialogTemplate = *module ? FindDialogTemplate(*module, &size) : nullptr;
  if (dialogTemplate == nullptr) return nullptr;
  return CreateDialogIndirectParamA(GetModuleHandleA(nullptr), dialogTemplate, nullptr,
                                    DefaultHandling, 0);
}

void CheckScaledLayout(const char* exePath, const char* baseSize, const LiveDialog& dialog) {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  char* rest = nullptr;
  const long baseWidth = std::strtol(baseSize, &rest, 10);
  const long baseHeight = *rest == 'x' ? std::strtol(rest + 1, nullptr, 10) : 0;
  RECT rect;
  GetWindowRect(dialog.dialog, &rect);
  const long width = rect.right - rect.left;
  const long height = rect.bottom - rect.top;
  Note("scaled: %d dpi, dialog %ldx%ld pixels, %ldx%ld at 96 dpi", dpi, width, height, baseWidth,
       baseHeight);
  const auto scaledFits = [dpi](long size, long base) {
    const long expected = base * dpi / 96;
    return std::labs(size - expected) * 20 <= expected;
  };
  Check(dpi > 96 && scaledFits(width, baseWidth) && scaledFits(height, baseHeight),
        "scaled: the dialog is its 96-dpi size times the display's scale",
        "%ldx%ld at %d dpi, %ldx%ld at 96", width, height, dpi, baseWidth, baseHeight);

  HMODULE module = nullptr;
  HWND copy = CreateTemplateCopy(exePath, &module);
  if (!Check(copy != nullptr, "scaled: a copy of the dialog from the template", "not created"))
    return;
  for (HWND child = GetWindow(copy, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT))
    CheckTextFits(child);
  DestroyWindow(copy);
  FreeLibrary(module);
}
