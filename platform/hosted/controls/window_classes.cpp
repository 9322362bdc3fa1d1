// Stands for the class registry: the system's button and static classes are
// always there; the common controls' progress bar comes with InitCommonControls.
#include "controls/window_classes.h"

#include "controls/button_control.h"
#include "controls/progress_control.h"
#include "controls/static_control.h"
#include "core/ascii.h"

namespace {

constexpr WindowClass kButtonClass = {ButtonWindowProc};
constexpr WindowClass kStaticClass = {StaticWindowProc};
constexpr WindowClass kProgressClass = {ProgressWindowProc};

bool g_commonControls = false;

}  // namespace

bool FindClassByName(const char* name, WindowClass* found) {
  if (EqualIgnoringAsciiCase(name, "Button")) {
    *found = kButtonClass;
  } else if (EqualIgnoringAsciiCase(name, "Static")) {
    *found = kStaticClass;
  } else if (g_commonControls && EqualIgnoringAsciiCase(name, PROGRESS_CLASSA)) {
    *found = kProgressClass;
  } else {
    return false;
  }
  return true;
}

bool FindClassByOrdinal(WORD ordinal, WindowClass* found) {
  if (ordinal == kButtonClassOrdinal) {
    *found = kButtonClass;
  } else if (ordinal == kStaticClassOrdinal) {
    *found = kStaticClass;
  } else {
    return false;
  }
  return true;
}

void ForgetCommonControls() { g_commonControls = false; }

void WINAPI InitCommonControls(void) { g_commonControls = true; }
