// The dialog on a scaled display (more than 96 dpi), checked against its size
// at 96 dpi.
#ifndef MARLUN_TESTS_WINE_SCALED_LAYOUT_H
#define MARLUN_TESTS_WINE_SCALED_LAYOUT_H

#include <windows.h>

#include "live_dialog.h"

// The dialog built from the exe's template in the probe's own process, so
// that its fonts can be measured; DestroyWindow and FreeLibrary(*module) end it.
HWND CreateTemplateCopy(const char* exePath, HMODULE* module);

// The live dialog is the 96-dpi size (baseSize "WxH") times the display's
// scale, within 5 %, and in a template copy every control's text fits it.
void CheckScaledLayout(const char* exePath, const char* baseSize, const LiveDialog& dialog);

#endif
