// Stands for CharNextA. The machine's ANSI code page has one byte per
// character (the stand-in folds names as such a code page does).
#include "win32.h"

LPSTR WINAPI CharNextA(LPCSTR text) { return const_cast<LPSTR>(*text == '\0' ? text : text + 1); }
