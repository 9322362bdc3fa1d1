// Reads the DIALOG template layout: a header of style, extended style, item
// count, position and size; menu, class and caption fields; the font when
// DS_SETFONT; then DWORD-aligned items. Strings are UTF-16LE.
#include "dialog/dialog_template.h"

#include "core/binary_text.h"

namespace {

class TemplateReader {
 public:
  TemplateReader(const unsigned char* bytes, size_t size) : bytes_(bytes), size_(size) {}

  bool ok() const { return ok_; }

  WORD Word() {
    if (!ok_ || size_ - pos_ < 2) {
      ok_ = false;
      return 0;
    }
    const WORD value = ReadLittleEndian16(bytes_ + pos_);
    pos_ += 2;
    return value;
  }

  DWORD Dword() {
    const DWORD low = Word();
    return low | (static_cast<DWORD>(Word()) << 16);
  }

  short Short() { return static_cast<short>(Word()); }

  // Items start on a DWORD boundary, counted from the template's start.
  void AlignDword() {
    const size_t aligned = (pos_ + 3) & ~static_cast<size_t>(3);
    if (aligned > size_) {
      ok_ = false;
      return;
    }
    pos_ = aligned;
  }

  std::string Text() {
    std::string text;
    for (WORD unit = Word(); ok_ && unit != 0; unit = Word()) {
      text += NarrowUtf16Unit(unit);
    }
    return text;
  }

  TemplateName Name() {
    TemplateName name;
    const WORD first = Word();
    if (!ok_ || first == 0) return name;
    if (first == 0xFFFF) {
      name.form = TemplateName::Form::Ordinal;
      name.ordinal = Word();
      return name;
    }
    pos_ -= 2;
    name.form = TemplateName::Form::Name;
    name.name = Text();
    return name;
  }

  void Skip(size_t count) {
    if (!ok_ || size_ - pos_ < count) {
      ok_ = false;
      return;
    }
    pos_ += count;
  }

 private:
  const unsigned char* bytes_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
};

DialogItemTemplate ReadItem(TemplateReader& reader) {
  DialogItemTemplate item;
  reader.AlignDword();
  item.style = reader.Dword();
  item.exStyle = reader.Dword();
  item.x = reader.Short();
  item.y = reader.Short();
  item.cx = reader.Short();
  item.cy = reader.Short();
  item.id = reader.Word();
  item.windowClass = reader.Name();
  item.text = reader.Name();
  item.extraBytes = reader.Word();
  reader.Skip(item.extraBytes);
  return item;
}

}  // namespace

bool ParseDialogTemplate(const unsigned char* bytes, size_t size, DialogTemplate* result) {
  if (bytes == nullptr || result == nullptr) return false;
  TemplateReader reader(bytes, size);
  DialogTemplate dialog;
  dialog.style = reader.Dword();
  dialog.exStyle = reader.Dword();
  if ((dialog.style & 0xFFFF) == 1 && (dialog.style >> 16) == 0xFFFF) return false;  // DIALOGEX
  const WORD itemCount = reader.Word();
  dialog.x = reader.Short();
  dialog.y = reader.Short();
  dialog.cx = reader.Short();
  dialog.cy = reader.Short();
  dialog.menu = reader.Name();
  dialog.windowClass = reader.Name();
  dialog.caption = reader.Text();
  if (dialog.style & DS_SETFONT) {
    dialog.hasFont = true;
    dialog.pointSize = reader.Word();
    dialog.typeface = reader.Text();
  }
  for (WORD i = 0; i < itemCount && reader.ok(); ++i) dialog.items.push_back(ReadItem(reader));
  if (!reader.ok()) return false;
  *result = dialog;
  return true;
}
