// The walk's pure steps, by tables: the \\?\ form and its root, names split
// by character (also where a letter's second byte is a backslash), and "is a
// direct child of".
#include <gtest/gtest.h>

#include <string>

#include "link_safe_removal.h"

namespace {

// Code page 932's lead bytes: the byte after one is the letter's second byte,
// which may be 0x5C, a backslash.
LPSTR WINAPI CharNextShiftJis(LPCSTR text) {
  const unsigned char lead = static_cast<unsigned char>(*text);
  if (lead == 0) return const_cast<LPSTR>(text);
  const bool twoBytes = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
  return const_cast<LPSTR>(twoBytes && text[1] != '\0' ? text + 2 : text + 1);
}

// A letter of code page 932 whose second byte is a backslash.
const std::string kLetter = "\x95\x5C";

TEST(WalkSteps, SplitsTheLongPathFormAndItsRoot) {
  struct {
    const char* name;
    std::string full;
    const char* steps;  // the \\?\ form
    unsigned rootNames;
  } const cases[] = {
      {"drive", "C:\\Apps\\Marlith", "\\\\?\\C:\\Apps\\Marlith", 1},
      {"drive root", "C:\\", "\\\\?\\C:\\", 1},
      {"share", "\\\\server\\share\\Marlith", "\\\\?\\UNC\\server\\share\\Marlith", 3},
      {"long path form", "\\\\?\\C:\\a..\\b", "\\\\?\\C:\\a..\\b", 1},
      {"long path share", "\\\\?\\UNC\\s\\t\\x", "\\\\?\\UNC\\s\\t\\x", 3},
      {"a volume", "\\\\?\\Volume{1}\\x", "\\\\?\\Volume{1}\\x", 1},
      {"device form", "\\\\.\\C:\\x", "\\\\?\\C:\\x", 1},
      {"a name starting UNC", "\\\\?\\UNCLE\\x", "\\\\?\\UNCLE\\x", 1},
      {"relative", "Apps\\Marlith", "", 0},
      {"root-relative", "\\Apps", "", 0},
      {"too long", "C:\\" + std::string(kPathBufferSize + 4, 'a'), "", 0},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    char steps[kStepPathSize] = {};
    EXPECT_EQ(SplitSteps(row.full.c_str(), steps), row.rootNames);
    if (row.rootNames != 0) {
      EXPECT_STREQ(steps, row.steps);
    }
  }
}

TEST(WalkSteps, EndsANameAtABackslashCharacter) {
  struct {
    const char* name;
    std::string path;
    unsigned start;
    CharNextFunction next;
    unsigned end;
  } const cases[] = {
      {"a name", "ab\\cd", 0, CharNextA, 2},
      {"the last name", "ab\\cd", 3, CharNextA, 5},
      {"an empty name", "ab\\\\cd", 3, CharNextA, 3},
      {"one byte a letter", kLetter + "\\x", 0, CharNextA, 1},
      {"a second byte 0x5C", kLetter + "\\x", 0, CharNextShiftJis, 2},
      {"then the separator", kLetter + kLetter + "\\x", 0, CharNextShiftJis, 4},
      {"a lead byte at the end", "a\x95", 0, CharNextShiftJis, 2},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(NameEnd(row.path.c_str(), row.start, row.next), row.end);
  }
}

TEST(WalkSteps, KnowsADirectChild) {
  const std::string volume = "\\Device\\HarddiskVolume3";
  struct {
    const char* name;
    std::string parent;
    std::string child;
    CharNextFunction next;
    bool direct;
  } const cases[] = {
      {"a name", volume + "\\Apps", volume + "\\Apps\\Marlith", CharNextA, true},
      {"below the root", volume + "\\", volume + "\\Apps", CharNextA, true},
      {"the root's parent", volume + "\\", volume + "\\", CharNextA, false},
      {"itself", volume + "\\Apps", volume + "\\Apps", CharNextA, false},
      {"an empty name", volume + "\\Apps", volume + "\\Apps\\", CharNextA, false},
      {"a grandchild", volume + "\\Apps", volume + "\\Apps\\Marlith\\doc", CharNextA, false},
      {"a sibling sharing the start", volume + "\\Apps", volume + "\\AppsX", CharNextA, false},
      {"another case", volume + "\\Apps", volume + "\\apps\\Marlith", CharNextA, false},
      {"a pipe for the backslash", volume + "\\Apps", volume + "\\Apps|Marlith", CharNextA, false},
      {"elsewhere", volume + "\\Apps", "\\Device\\HarddiskVolume4\\Apps\\x", CharNextA, false},
      {"an empty parent", "", "\\x", CharNextA, false},
      {"an empty child", volume, "", CharNextA, false},
      {"a letter ending in 0x5C", volume + "\\" + kLetter, volume + "\\" + kLetter + "\\x",
       CharNextShiftJis, true},
      {"not a root", volume + "\\" + kLetter, volume + "\\" + kLetter + "x", CharNextShiftJis,
       false},
      {"a name holding 0x5C", volume, volume + "\\a" + kLetter, CharNextShiftJis, true},
      {"a byte 0x5C is a separator", volume, volume + "\\a" + kLetter, CharNextA, false},
      {"the parent ends inside a letter", volume + "\\\x95", volume + "\\" + kLetter + "\\x",
       CharNextShiftJis, false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(DirectChild(row.parent.c_str(), row.child.c_str(), row.next), row.direct);
  }
}

}  // namespace
