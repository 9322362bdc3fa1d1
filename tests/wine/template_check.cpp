// Reads the DLGTEMPLATE layout (not the extended one): header, menu, class,
// caption, font, then DWORD-aligned items with class, text and creation data.
#include "template_check.h"

#include <cstring>
#include <string>

#include "probe_report.h"

namespace {

constexpr WORD kDialogId = 101;

struct ExpectedItem {
  const char* what;
  DWORD style;
  short x, y, cx, cy;
  WORD id;
  WORD classAtom;         // predefined class ordinal, or 0 for a class name
  const char* className;  // when classAtom is 0
  const char* text;
};

// Template order, which is also the tab order.
const ExpectedItem kItems[] = {
    {"OK button", 0x58010001, 70, 47, 50, 14, 1, 0x0080, nullptr, "OK"},
    {"progress bar", 0x50800000, 15, 22, 98, 11, 1000, 0, "msctls_progress32", "Progress1"},
    {"static text", 0x50020000, 7, 7, 107, 9, 0xFFFF, 0x0082, nullptr, "Uninstalling MARLITH..."},
};

// A cursor over the template's words, bounded by the resource size.
struct Reader {
  const BYTE* base;
  DWORD size;
  DWORD at;
  bool overrun;

  WORD Word() {
    if (at + 2 > size) {
      overrun = true;
      return 0;
    }
    WORD value;
    std::memcpy(&value, base + at, 2);
    at += 2;
    return value;
  }
  DWORD Dword() {
    const DWORD low = Word();
    return low | static_cast<DWORD>(Word()) << 16;
  }
  short Short() { return static_cast<short>(Word()); }
  // A NUL-terminated UTF-16 string, kept as its ASCII part (the texts are ASCII).
  std::string Text() {
    std::string text;
    for (WORD c = Word(); c != 0 && !overrun; c = Word())
      text.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return text;
  }
  void AlignDword() { at = (at + 3) & ~3u; }
};

// An sz_Or_Ord field: 0x0000 for none, 0xFFFF then an ordinal, else a name.
struct NameOrOrdinal {
  bool none;
  WORD ordinal;  // when not none and the name is empty
  std::string name;
};

NameOrOrdinal ReadNameOrOrdinal(Reader& reader) {
  NameOrOrdinal field{false, 0, ""};
  const WORD first = reader.Word();
  if (first == 0x0000) {
    field.none = true;
  } else if (first == 0xFFFF) {
    field.ordinal = reader.Word();
  } else {
    reader.at -= 2;
    field.name = reader.Text();
  }
  return field;
}

void CheckItem(Reader& reader, const ExpectedItem& expected) {
  reader.AlignDword();
  std::string what = std::string("template ") + expected.what;
  const DWORD style = reader.Dword();
  const DWORD exStyle = reader.Dword();
  const short x = reader.Short(), y = reader.Short(), cx = reader.Short(), cy = reader.Short();
  const WORD id = reader.Word();
  const NameOrOrdinal itemClass = ReadNameOrOrdinal(reader);
  const NameOrOrdinal text = ReadNameOrOrdinal(reader);
  const WORD extra = reader.Word();
  reader.at += extra;

  Check(style == expected.style, (what + " style").c_str(), "0x%08lX, expected 0x%08lX", style,
        expected.style);
  Check(exStyle == 0, (what + " extended style").c_str(), "0x%08lX", exStyle);
  Check(x == expected.x && y == expected.y && cx == expected.cx && cy == expected.cy,
        (what + " rectangle").c_str(), "%d,%d %dx%d, expected %d,%d %dx%d", x, y, cx, cy,
        expected.x, expected.y, expected.cx, expected.cy);
  Check(id == expected.id, (what + " id").c_str(), "%u, expected %u", id, expected.id);
  if (expected.classAtom != 0) {
    Check(itemClass.name.empty() && !itemClass.none && itemClass.ordinal == expected.classAtom,
          (what + " class").c_str(), "ordinal 0x%04X name \"%s\", expected ordinal 0x%04X",
          itemClass.ordinal, itemClass.name.c_str(), expected.classAtom);
  } else {
    // Class names match without regard to case; windres stores them in capitals.
    Check(lstrcmpiA(itemClass.name.c_str(), expected.className) == 0, (what + " class").c_str(),
          "\"%s\", expected \"%s\"", itemClass.name.c_str(), expected.className);
  }
  Check(text.name == expected.text, (what + " text").c_str(), "\"%s\", expected \"%s\"",
        text.name.c_str(), expected.text);
  Check(extra == 0, (what + " creation data").c_str(), "%u bytes", extra);
}

}  // namespace

const DLGTEMPLATE* FindDialogTemplate(HMODULE module, DWORD* size) {
  HRSRC found = FindResourceExA(module, MAKEINTRESOURCEA(5), MAKEINTRESOURCEA(kDialogId),
                                MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
  if (found == nullptr) return nullptr;
  *size = SizeofResource(module, found);
  return static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(module, found)));
}

void CheckDialogTemplate(const char* exePath) {
  HMODULE module = LoadLibraryExA(exePath, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!Check(module != nullptr, "exe loads as a data file", "error %lu", GetLastError())) return;
  DWORD size = 0;
  const DLGTEMPLATE* found = FindDialogTemplate(module, &size);
  if (Check(found != nullptr, "RT_DIALOG 101 in US English", "error %lu", GetLastError())) {
    Reader reader{reinterpret_cast<const BYTE*>(found), size, 0, false};
    const DWORD style = reader.Dword();
    const DWORD exStyle = reader.Dword();
    const WORD count = reader.Word();
    const short x = reader.Short(), y = reader.Short(), cx = reader.Short(), cy = reader.Short();
    Check(style == 0x80C800C0, "template dialog style", "0x%08lX", style);
    Check(exStyle == 0, "template dialog extended style", "0x%08lX", exStyle);
    Check(x == 0 && y == 0 && cx == 127 && cy == 68, "template dialog rectangle 0,0 127x68",
          "%d,%d %dx%d", x, y, cx, cy);
    const NameOrOrdinal menu = ReadNameOrOrdinal(reader);
    const NameOrOrdinal dialogClass = ReadNameOrOrdinal(reader);
    Check(menu.none, "template has no menu", "ordinal %u name \"%s\"", menu.ordinal,
          menu.name.c_str());
    Check(dialogClass.none, "template uses the standard dialog class", "ordinal %u name \"%s\"",
          dialogClass.ordinal, dialogClass.name.c_str());
    const std::string caption = reader.Text();
    Check(caption == "Uninstall MARLITH", "template caption", "\"%s\"", caption.c_str());
    const WORD points = reader.Word();
    const std::string face = reader.Text();
    Check(points == 8 && face == "MS Sans Serif", "template font 8 \"MS Sans Serif\"", "%u \"%s\"",
          points, face.c_str());
    if (Check(count == 3, "template has 3 controls", "%u", count)) {
      for (const ExpectedItem& item : kItems) CheckItem(reader, item);
    }
    Check(!reader.overrun, "template fields lie inside the resource", "size %lu", reader.size);
  }
  FreeLibrary(module);
}
