// Stands for modeless dialog creation (CreateDialogParamA): finds the DIALOG
// resource in the module, builds the dialog and its controls from the
// template, sends WM_INITDIALOG, and gives the focus if the procedure asks.
#include "controls/window_classes.h"
#include "dialog/dialog_navigation.h"
#include "dialog/dialog_template.h"
#include "dialog/dialog_units.h"
#include "dialog/dialog_window_proc.h"
#include "modules/resource_file.h"
#include "modules/resource_module.h"
#include "windowing/window_tree.h"

namespace {

bool LoadTemplate(HINSTANCE instance, LPCSTR templateName, DialogTemplate* dialog) {
  const unsigned char* file = nullptr;
  size_t fileSize = 0;
  ResourceData data;
  if (!ModuleResources(instance, &file, &fileSize)) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return false;
  }
  if (!FindResourceData(file, fileSize, kDialogResourceType, templateName, &data)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return false;
  }
  if (!ParseDialogTemplate(data.bytes, data.size, dialog)) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  return true;
}

// The registered class a template's class field names; false when there is none.
bool ClassForTemplate(const TemplateName& windowClass, WindowClass* found) {
  switch (windowClass.form) {
    case TemplateName::Form::Ordinal: return FindClassByOrdinal(windowClass.ordinal, found);
    case TemplateName::Form::Name: return FindClassByName(windowClass.name.c_str(), found);
    case TemplateName::Form::None: return false;
  }
  return false;
}

// Every control's class must exist before anything is made, as creation
// fails as a whole on Windows when one control can't be created.
bool ClassesExist(const DialogTemplate& dialog) {
  for (const DialogItemTemplate& item : dialog.items) {
    WindowClass windowClass;
    if (!ClassForTemplate(item.windowClass, &windowClass)) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return false;
    }
  }
  if (dialog.windowClass.form != TemplateName::Form::None) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return false;
  }
  return true;
}

HWND MakeDialogWindow(const DialogTemplate& dialog, HWND owner, DLGPROC dialogProc) {
  Window& window = AddWindow(DialogWindowProc, nullptr);
  window.style = dialog.style & ~static_cast<DWORD>(WS_VISIBLE);
  window.exStyle = dialog.exStyle;
  window.text = dialog.caption;
  window.frame = FrameForStyle(dialog.style);
  const RECT client =
      DialogUnitsToPixels(dialog.x, dialog.y, dialog.cx, dialog.cy, TemplateBaseUnits(dialog));
  RECT ownerRect = {0, 0, 0, 0};
  if (owner != nullptr) GetWindowRect(owner, &ownerRect);
  window.rect.left = ownerRect.left + client.left;
  window.rect.top = ownerRect.top + client.top;
  window.rect.right =
      window.rect.left + (client.right - client.left) + window.frame.left + window.frame.right;
  window.rect.bottom =
      window.rect.top + (client.bottom - client.top) + window.frame.top + window.frame.bottom;
  SetDialogProcedure(window.handle, dialogProc);
  return window.handle;
}

void MakeControl(HWND dialog, const DialogItemTemplate& item, BaseUnits units) {
  WindowClass windowClass = {nullptr};
  ClassForTemplate(item.windowClass, &windowClass);  // ClassesExist made sure of it
  Window& control = AddWindow(windowClass.procedure, dialog);
  control.style = item.style;
  control.exStyle = item.exStyle;
  control.id = item.id;
  if (item.text.form == TemplateName::Form::Name) control.text = item.text.name;
  control.frame = FrameForStyle(item.style & WS_BORDER);
  control.rect = DialogUnitsToPixels(item.x, item.y, item.cx, item.cy, units);
}

}  // namespace

HWND WINAPI CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND parent,
                               DLGPROC dialogProc, LPARAM initParam) {
  DialogTemplate dialog;
  if (!LoadTemplate(instance, templateName, &dialog) || !ClassesExist(dialog)) return nullptr;
  if (parent != nullptr && FindWindowRecord(parent) == nullptr) return nullptr;
  const HWND window = MakeDialogWindow(dialog, parent, dialogProc);
  const BaseUnits units = TemplateBaseUnits(dialog);
  for (const DialogItemTemplate& item : dialog.items) MakeControl(window, item, units);

  const HWND firstTabStop = NextTabItem(window, nullptr, false);
  const INT_PTR giveFocus =
      SendMessageA(window, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstTabStop), initParam);
  if (FindWindowRecord(window) == nullptr) return nullptr;  // destroyed while initialising
  if (giveFocus) {
    const HWND target = NextTabItem(window, nullptr, false);
    if (target != nullptr) SetFocus(target);
  }
  if (dialog.style & WS_VISIBLE) ShowWindow(window, SW_SHOWNORMAL);
  return window;
}
