// The stand-in's shared helpers at their edges: ASCII and code page case folding, the
// little-endian reads and UTF-16 narrowing of its binary formats, outside
// text escaped for a message, and which file a status is of.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "core/ascii.h"
#include "core/binary_text.h"
#include "core/code_page.h"
#include "core/file_identity.h"
#include "core/message_text.h"
#include "temp_folder.h"

namespace {

TEST(CoreHelpers, FoldOnlyAsciiLetters) {
  const struct {
    const char* name;
    char16_t unit;
    char16_t upper;
  } cases[] = {
      {"first letter", u'a', u'A'},     {"last letter", u'z', u'Z'},
      {"before a", u'`', u'`'},         {"after z", u'{', u'{'},
      {"upper case stays", u'Q', u'Q'}, {"a with diaeresis stays", u'\u00E4', u'\u00E4'},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(AsciiUpper(row.unit), row.upper);
    if (row.unit < 0x80) {
      EXPECT_EQ(AsciiUpper(static_cast<char>(row.unit)), static_cast<char>(row.upper));
    }
  }
  EXPECT_EQ(AsciiUpper('\xE4'), '\xE4');
  EXPECT_TRUE(EqualIgnoringAsciiCase("Program Files\\az", "PROGRAM FILES\\AZ"));
  EXPECT_FALSE(EqualIgnoringAsciiCase("\xE4", "\xC4"));
  EXPECT_FALSE(EqualIgnoringAsciiCase("ab", "abc"));
}

// Code page 1252 as Windows maps it to Unicode ("Windows 1252" best-fit
// table), folded as NTFS's upcase table folds those characters.
TEST(CoreHelpers, FoldFileNamesAsCodePage1252) {
  const struct {
    const char* name;
    unsigned char byte;
    unsigned char upper;
  } cases[] = {
      {"ASCII letter", 'q', 'Q'},
      {"a grave", 0xE0, 0xC0},
      {"e acute", 0xE9, 0xC9},
      {"thorn", 0xFE, 0xDE},
      {"division sign stays", 0xF7, 0xF7},
      {"sharp s stays", 0xDF, 0xDF},
      {"micro sign stays", 0xB5, 0xB5},
      {"s caron", 0x9A, 0x8A},
      {"oe ligature", 0x9C, 0x8C},
      {"z caron", 0x9E, 0x8E},
      {"y diaeresis", 0xFF, 0x9F},
      {"upper case stays", 0xC9, 0xC9},
      {"times sign stays", 0xD7, 0xD7},
      {"superscript one stays", 0xB9, 0xB9},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(CodePageUpper(row.byte), row.upper);
  }
  EXPECT_TRUE(EqualIgnoringCodePageCase("CAF\xC9.TXT", "caf\xE9.txt"));
  EXPECT_FALSE(EqualIgnoringCodePageCase("\xDF", "SS"));
  EXPECT_FALSE(EqualIgnoringCodePageCase("\xF7", "\xD7"));
}

TEST(CoreHelpers, ReadLittleEndianAndNarrowUtf16) {
  const unsigned char bytes[] = {0x34, 0x12, 0xFF, 0x80};
  EXPECT_EQ(ReadLittleEndian16(bytes), 0x1234);
  EXPECT_EQ(ReadLittleEndian32(bytes), 0x80FF1234u);
  EXPECT_EQ(NarrowUtf16Unit(u'A'), 'A');
  EXPECT_EQ(NarrowUtf16Unit(0x00FF), '\xFF');
  EXPECT_EQ(NarrowUtf16Unit(0x0100), '?');
  EXPECT_EQ(NarrowUtf16Unit(0xFFFF), '?');
}

TEST(CoreHelpers, EscapeOutsideTextForAMessage) {
  const struct {
    const char* name;
    std::string text;
    size_t size;
    const char* shown;
  } cases[] = {
      {"plain", "/tmp/machine", 64, "/tmp/machine"},
      {"newline and escape", "a\nb\x1b[2J", 64, "a\\x0ab\\x1b[2J"},
      {"delete, tab, backslash", "\x7f\t\\", 64, "\\x7f\\x09\\\\"},
      {"high bytes stay", "caf\xc3\xa9", 64, "caf\xc3\xa9"},
      {"a C1 control byte",
       "a\x9b"
       "2J",
       64, "a\\x9b2J"},
      {"a C1 control in UTF-8",
       "a\xc2\x9b"
       "2J",
       64, "a\\xc2\\x9b2J"},
      {"the first and last C1 controls", "\x80\x9f\xc2\x80", 64, "\\x80\\x9f\\xc2\\x80"},
      {"0xC2 before a printable character stays", "\xc2\xa0", 64, "\xc2\xa0"},
      {"0xA0 and 0x7E stay", "\xa0~", 64, "\xa0~"},
      {"exactly fits", "abcdefg", 8, "abcdefg"},
      {"one too many", "abcdefgh", 8, "abcd..."},
      {"cut before a whole escape", "ab\ncdefgh", 8, "ab..."},
      {"room for nothing but dots", "abcdefgh", 5, "a..."},
      {"too small for dots", "abcdefgh", 3, ""},
      {"empty", "", 1, ""},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    std::string out(row.size, '#');
    EscapeForMessage(row.text.c_str(), &out[0], row.size);
    EXPECT_EQ(std::string(out.c_str()), row.shown);
  }
}

// Two statuses are of one file when device and inode both match: a hard
// link is the same file, another file is not, nor is the same inode number
// on another device. statx's device, in major and minor, tells the same.
TEST(CoreHelpers, SameFileByDeviceAndInode) {
  const TempFolder folder("marlun-identity-");
  const std::string file = folder.Path() + "/file";
  const std::string link = folder.Path() + "/hard link";
  const std::string other = folder.Path() + "/other";
  std::ofstream(file) << "a";
  std::ofstream(other) << "a";
  ASSERT_EQ(::link(file.c_str(), link.c_str()), 0);
  struct stat original;
  struct stat again;
  struct stat linked;
  struct stat another;
  ASSERT_EQ(stat(file.c_str(), &original), 0);
  ASSERT_EQ(stat(file.c_str(), &again), 0);
  ASSERT_EQ(stat(link.c_str(), &linked), 0);
  ASSERT_EQ(stat(other.c_str(), &another), 0);
  struct stat otherDevice = original;
  otherDevice.st_dev = makedev(major(original.st_dev), minor(original.st_dev) + 1);
  struct stat otherMajor = original;
  otherMajor.st_dev = makedev(major(original.st_dev) + 1, minor(original.st_dev));
  const struct {
    const char* name;
    const struct stat& status;
    bool same;
  } cases[] = {
      {"the same name again", again, true},
      {"a hard link", linked, true},
      {"another file", another, false},
      {"the same inode on another device", otherDevice, false},
      {"the same inode on another major device", otherMajor, false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(SameFile(original, row.status), row.same);
    EXPECT_EQ(SameFile(row.status, original), row.same);
    EXPECT_EQ(IdentityOf(original) == IdentityOf(row.status), row.same);
    EXPECT_EQ(IdentityOf(original) != IdentityOf(row.status), !row.same);
    EXPECT_EQ(IdentityOf(original) < IdentityOf(row.status) ||
                  IdentityOf(row.status) < IdentityOf(original),
              !row.same);
  }
  struct statx found;
  ASSERT_EQ(statx(AT_FDCWD, link.c_str(), 0, STATX_INO, &found), 0);
  EXPECT_TRUE(IdentityOf(found) == IdentityOf(original));
  found.stx_dev_minor += 1;
  EXPECT_FALSE(IdentityOf(found) == IdentityOf(original));
}

}  // namespace
