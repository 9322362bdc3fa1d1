// Reads a compiled dialog template (the DIALOG resource's bytes): the dialog's
// own fields and one record per control, with every read bounds-checked.
#ifndef MARLUN_HOSTED_DIALOG_TEMPLATE_H
#define MARLUN_HOSTED_DIALOG_TEMPLATE_H

#include <stddef.h>

#include <string>
#include <vector>

#include "win32.h"

// A menu, class or text field of a template: absent, an ordinal, or a name.
// Names are turned into the 8-bit code page: characters above 0xFF become '?'.
struct TemplateName {
  enum class Form { None, Ordinal, Name };
  Form form = Form::None;
  WORD ordinal = 0;
  std::string name;
};

struct DialogItemTemplate {
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  WORD id = 0;
  TemplateName windowClass;
  TemplateName text;
  WORD extraBytes = 0;
};

struct DialogTemplate {
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  TemplateName menu;
  TemplateName windowClass;
  std::string caption;
  bool hasFont = false;  // DS_SETFONT: the point size and typeface follow the caption
  WORD pointSize = 0;
  std::string typeface;
  std::vector<DialogItemTemplate> items;
};

// False when the bytes are not a whole DIALOG template (the extended DIALOGEX
// form included, which this stand-in does not read).
bool ParseDialogTemplate(const unsigned char* bytes, size_t size, DialogTemplate* result);

#endif
