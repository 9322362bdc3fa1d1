// The compiled dialog template, read from the hosted build's .res and from the
// bytes embedded in the program, field by field; and the readers' bounds.
#include "dialog/dialog_template.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "controls/window_classes.h"
#include "embedded_resources.h"
#include "modules/resource_file.h"
#include "resource.h"

namespace {

std::vector<unsigned char> ReadResFile() {
  std::ifstream in(MARLUN_HOSTED_RES, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

using Form = TemplateName::Form;

TEST(CompiledTemplate, EmbeddedBytesAreTheCompiledResourceFile) {
  const std::vector<unsigned char> file = ReadResFile();
  ASSERT_FALSE(file.empty()) << MARLUN_HOSTED_RES;
  EXPECT_EQ(
      std::vector<unsigned char>(kEmbeddedResources, kEmbeddedResources + kEmbeddedResourcesSize),
      file);
}

TEST(CompiledTemplate, DialogMatchesTheUninstallDialog) {
  const std::vector<unsigned char> file = ReadResFile();
  ResourceData data;
  ASSERT_TRUE(FindResourceData(file.data(), file.size(), kDialogResourceType,
                               MAKEINTRESOURCEA(IDD_UNINSTALL), &data));
  EXPECT_EQ(data.language, 1033);
  DialogTemplate dialog;
  ASSERT_TRUE(ParseDialogTemplate(data.bytes, data.size, &dialog));

  EXPECT_EQ(dialog.style, 0x80C800C0u);
  EXPECT_EQ(dialog.exStyle, 0u);
  EXPECT_EQ(dialog.x, 0);
  EXPECT_EQ(dialog.y, 0);
  EXPECT_EQ(dialog.cx, 127);
  EXPECT_EQ(dialog.cy, 68);
  EXPECT_EQ(dialog.menu.form, Form::None);
  EXPECT_EQ(dialog.windowClass.form, Form::None);
  EXPECT_EQ(dialog.caption, "Uninstall MARLITH");
  EXPECT_TRUE(dialog.hasFont);
  EXPECT_EQ(dialog.pointSize, 8);
  EXPECT_EQ(dialog.typeface, "MS Sans Serif");

  struct Control {
    WORD id;
    WORD classOrdinal;  // 0 when the class is named
    const char* className;
    const char* text;
    short x, y, cx, cy;
    DWORD style;
  };
  const Control expected[] = {
      {IDOK, kButtonClassOrdinal, "", "OK", 70, 47, 50, 14, 0x58010001},
      {IDC_PROGRESS, 0, "msctls_progress32", "Progress1", 15, 22, 98, 11, 0x50800000},
      {0xFFFF, kStaticClassOrdinal, "", "Uninstalling MARLITH...", 7, 7, 107, 9, 0x50020000},
  };
  ASSERT_EQ(dialog.items.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const Control& want = expected[i];
    const DialogItemTemplate& item = dialog.items[i];
    SCOPED_TRACE(want.text);
    EXPECT_EQ(item.id, want.id);
    if (want.classOrdinal != 0) {
      EXPECT_EQ(item.windowClass.form, Form::Ordinal);
      EXPECT_EQ(item.windowClass.ordinal, want.classOrdinal);
    } else {
      EXPECT_EQ(item.windowClass.form, Form::Name);
      EXPECT_EQ(item.windowClass.name, want.className);
    }
    EXPECT_EQ(item.text.form, Form::Name);
    EXPECT_EQ(item.text.name, want.text);
    EXPECT_EQ(item.x, want.x);
    EXPECT_EQ(item.y, want.y);
    EXPECT_EQ(item.cx, want.cx);
    EXPECT_EQ(item.cy, want.cy);
    EXPECT_EQ(item.style, want.style);
    EXPECT_EQ(item.exStyle, 0u);
    EXPECT_EQ(item.extraBytes, 0);
  }
}

TEST(ResourceLookup, FindsTheDialogByIntegerNameOnly) {
  const std::vector<unsigned char> file = ReadResFile();
  const struct {
    const char* name;
    WORD type;
    LPCSTR resourceName;
    bool found;
  } cases[] = {
      {"integer 101", kDialogResourceType, MAKEINTRESOURCEA(IDD_UNINSTALL), true},
      {"\"#101\"", kDialogResourceType, "#101", true},
      {"integer 102", kDialogResourceType, MAKEINTRESOURCEA(102), false},
      {"the name IDD_UNINSTALL", kDialogResourceType, "IDD_UNINSTALL", false},
      {"\"#\" with no digits", kDialogResourceType, "#", false},
      {"101 of another type", 6, MAKEINTRESOURCEA(IDD_UNINSTALL), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResourceData data;
    EXPECT_EQ(FindResourceData(file.data(), file.size(), c.type, c.resourceName, &data), c.found);
  }
}

// Every cut of the file or of the template is refused without reading past it
// (the sanitizer build would catch a read beyond the copy's end).
TEST(ResourceLookup, TruncatedFilesAndTemplatesAreRefused) {
  const std::vector<unsigned char> file = ReadResFile();
  ResourceData whole;
  ASSERT_TRUE(FindResourceData(file.data(), file.size(), kDialogResourceType,
                               MAKEINTRESOURCEA(IDD_UNINSTALL), &whole));
  const size_t dialogEnd = static_cast<size_t>(whole.bytes - file.data()) + whole.size;
  for (size_t length = 0; length < dialogEnd; ++length) {
    const std::vector<unsigned char> cut(file.begin(), file.begin() + length);
    ResourceData data;
    EXPECT_FALSE(FindResourceData(cut.data(), cut.size(), kDialogResourceType,
                                  MAKEINTRESOURCEA(IDD_UNINSTALL), &data))
        << "file cut at " << length;
  }
  for (size_t length = 0; length < whole.size; ++length) {
    const std::vector<unsigned char> cut(whole.bytes, whole.bytes + length);
    DialogTemplate dialog;
    EXPECT_FALSE(ParseDialogTemplate(cut.data(), cut.size(), &dialog))
        << "template cut at " << length;
  }
}

}  // namespace
