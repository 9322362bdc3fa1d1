// The dialog template as compiled into marlun.exe, field by field.
#ifndef MARLUN_TESTS_WINE_TEMPLATE_CHECK_H
#define MARLUN_TESTS_WINE_TEMPLATE_CHECK_H

#include <windows.h>

// Loads the exe as a data file and checks RT_DIALOG 101 (US English).
void CheckDialogTemplate(const char* exePath);

// The raw template of RT_DIALOG 101 (US English) and its size, or null.
const DLGTEMPLATE* FindDialogTemplate(HMODULE module, DWORD* size);

#endif
