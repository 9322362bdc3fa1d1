// Stands for the class registry: the system's button and static classes are
// always there; the common controls' progress bar comes with InitCommonControls.
#include "window_classes.h"

#include <strings.h>

namespace {

bool g_commonControls = false;

}  // namespace

bool KindForClass(const TemplateName& windowClass, WindowKind* kind) {
  switch (windowClass.form) {
    case TemplateName::Form::Ordinal:
      if (windowClass.ordinal == kButtonClassOrdinal)
        *kind = WindowKind::Button;
      else if (windowClass.ordinal == kStaticClassOrdinal)
        *kind = WindowKind::Static;
      else
        return false;
      return true;
    case TemplateName::Form::Name: {
      const char* name = windowClass.name.c_str();
      if (strcasecmp(name, "Button") == 0)
        *kind = WindowKind::Button;
      else if (strcasecmp(name, "Static") == 0)
        *kind = WindowKind::Static;
      else if (g_commonControls && strcasecmp(name, PROGRESS_CLASSA) == 0)
        *kind = WindowKind::Progress;
      else
        return false;
      return true;
    }
    case TemplateName::Form::None: return false;
  }
  return false;
}

void ForgetCommonControls() { g_commonControls = false; }

void WINAPI InitCommonControls(void) { g_commonControls = true; }
