// The class registry: the window classes a dialog template may name, with the
// window procedure each hands to the windows made of it.
#ifndef MARLUN_HOSTED_CONTROLS_WINDOW_CLASSES_H
#define MARLUN_HOSTED_CONTROLS_WINDOW_CLASSES_H

#include "win32.h"
#include "windowing/window_tree.h"

// The standard control classes as a template names them by ordinal.
constexpr WORD kButtonClassOrdinal = 0x0080;
constexpr WORD kStaticClassOrdinal = 0x0082;

struct WindowClass {
  WindowProcedure procedure;
};

// The registered class of that name (matched without regard to ASCII case) or
// ordinal; false when there is none (the progress bar's only after
// InitCommonControls).
bool FindClassByName(const char* name, WindowClass* found);
bool FindClassByOrdinal(WORD ordinal, WindowClass* found);

// Unregisters the common controls again (tests start from a fresh process state).
void ForgetCommonControls();

#endif
