// The window classes a dialog template may name, and which are registered.
#ifndef MARLUN_HOSTED_WINDOW_CLASSES_H
#define MARLUN_HOSTED_WINDOW_CLASSES_H

#include "dialog_template.h"
#include "window_tree.h"

// The kind of window a template's class field makes; false when that class
// is not registered (the progress bar's only after InitCommonControls).
bool KindForClass(const TemplateName& windowClass, WindowKind* kind);

// Unregisters the common controls again (tests start from a fresh process state).
void ForgetCommonControls();

#endif
