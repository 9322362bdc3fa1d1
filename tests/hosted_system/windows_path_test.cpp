// The Windows path grammar, as text in and text out.
#include "files/windows_path.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const WindowsPath kInstallDir = {'C', {"Apps", "Marlith"}, false, false};

struct ParseCase {
  const char* name;
  std::string text;
  const char* expected;  // the resolved path, or "" when the error is expected
  DWORD error;
};

TEST(WindowsPathTest, ResolvesAsWindowsDoes) {
  const ParseCase cases[] = {
      {"drive-absolute", "C:\\a\\b", "C:\\a\\b", ERROR_SUCCESS},
      {"lower-case drive", "d:\\x", "D:\\x", ERROR_SUCCESS},
      {"root of the current drive", "\\a", "C:\\a", ERROR_SUCCESS},
      {"relative", "doc\\README.HTM", "C:\\Apps\\Marlith\\doc\\README.HTM", ERROR_SUCCESS},
      {"drive-relative on the current drive", "C:doc", "C:\\Apps\\Marlith\\doc", ERROR_SUCCESS},
      {"drive-relative on another drive", "D:doc", "D:\\doc", ERROR_SUCCESS},
      {"bare current drive", "C:", "C:\\Apps\\Marlith", ERROR_SUCCESS},
      {"drive root", "C:\\", "C:\\", ERROR_SUCCESS},
      {"forward slashes", "C:/a/b", "C:\\a\\b", ERROR_SUCCESS},
      {"repeated separators", "C:\\\\a//\\b\\\\", "C:\\a\\b", ERROR_SUCCESS},
      {"dot names", "C:\\a\\.\\b\\.", "C:\\a\\b", ERROR_SUCCESS},
      {"dot-dot", "C:\\a\\b\\..\\c", "C:\\a\\c", ERROR_SUCCESS},
      {"dot-dot stops at the root", "C:\\..\\..\\x", "C:\\x", ERROR_SUCCESS},
      {"relative dot-dot stops at the root", "..\\..\\..\\..\\x", "C:\\x", ERROR_SUCCESS},
      {"root-relative dot-dot", "\\..\\x", "C:\\x", ERROR_SUCCESS},
      {"trailing dots and spaces", "C:\\a\\file.txt. . ", "C:\\a\\file.txt", ERROR_SUCCESS},
      {"a directory loses one trailing period", "C:\\dir.\\f", "C:\\dir\\f", ERROR_SUCCESS},
      {"a directory keeps two trailing periods", "C:\\dir..\\f", "C:\\dir..\\f", ERROR_SUCCESS},
      {"before a final separator too", "C:\\dir..\\", "C:\\dir..", ERROR_SUCCESS},
      {"a final separator takes one period", "C:\\dir.\\", "C:\\dir", ERROR_SUCCESS},
      {"a period after a space goes", "C:\\dir .\\f", "C:\\dir \\f", ERROR_SUCCESS},
      {"periods after a space stay", "C:\\dir ..\\f", "C:\\dir ..\\f", ERROR_SUCCESS},
      {"a directory keeps trailing spaces", "C:\\dir. \\f", "C:\\dir. \\f", ERROR_SUCCESS},
      {"a final separator keeps trailing spaces", "C:\\dir \\", "C:\\dir ", ERROR_SUCCESS},
      {"leading space kept", "C:\\a\\ b", "C:\\a\\ b", ERROR_SUCCESS},
      {"a directory of three dots is a name", "C:\\a\\...\\b", "C:\\a\\...\\b", ERROR_SUCCESS},
      {"and so is one of four", "C:\\a\\....\\b", "C:\\a\\....\\b", ERROR_SUCCESS},
      {"three dots before a final separator", "C:\\a\\...\\", "C:\\a\\...", ERROR_SUCCESS},
      {"trimmed once dot is resolved", "C:\\dir \\.", "C:\\dir", ERROR_SUCCESS},
      {"and once dot-dot is", "C:\\dir..\\x\\..", "C:\\dir", ERROR_SUCCESS},
      {"resolved before a final separator", "C:\\dir..\\.\\", "C:\\dir..", ERROR_SUCCESS},
      {"three dots taken away by dot-dot", "C:\\a\\...\\..\\b", "C:\\a\\b", ERROR_SUCCESS},
      {"a last name of dots only goes", "C:\\a\\...", "C:\\a", ERROR_SUCCESS},
      {"doubled tail separator", "C:\\Apps\\Marlith\\\\doc", "C:\\Apps\\Marlith\\doc",
       ERROR_SUCCESS},
      {"invalid name resolved away", "C:\\a*b\\..\\c", "C:\\c", ERROR_SUCCESS},
      {"device name resolved away", "C:\\NUL\\..\\c", "C:\\c", ERROR_SUCCESS},
      {"quote", "C:\\a\"b", "", ERROR_INVALID_NAME},
      {"less than", "C:\\a<b", "", ERROR_INVALID_NAME},
      {"greater than", "C:\\a>b", "", ERROR_INVALID_NAME},
      {"pipe", "C:\\a|b", "", ERROR_INVALID_NAME},
      {"question mark", "C:\\a?b", "", ERROR_INVALID_NAME},
      {"star", "C:\\*.txt", "", ERROR_INVALID_NAME},
      {"control character 1",
       "C:\\a\x01"
       "b",
       "", ERROR_INVALID_NAME},
      {"control character 31", "C:\\a\x1f", "", ERROR_INVALID_NAME},
      {"stream colon", "C:\\a\\file.txt:s", "", ERROR_INVALID_NAME},
      {"trailing colon", "C:\\a:", "", ERROR_INVALID_NAME},
      {"colon after a digit", "1:\\x", "", ERROR_INVALID_NAME},
      {"invalid directory name", "C:\\a*\\b", "", ERROR_INVALID_NAME},
      // "Naming Files, Paths, and Namespaces": a device name is a device as the
      // file's name; on the way, Windows 10 and Wine look for a folder so named.
      {"device name as a directory", "C:\\NUL\\x", "C:\\NUL\\x", ERROR_SUCCESS},
      {"device name with extension on the way", "C:\\Apps\\con.txt\\x.txt",
       "C:\\Apps\\con.txt\\x.txt", ERROR_SUCCESS},
      {"network path", "\\\\server\\share\\x", "", ERROR_BAD_NETPATH},
      {"network path with slashes", "//server/share", "", ERROR_BAD_NETPATH},
      {"long path prefix", "\\\\?\\C:\\x", "C:\\x", ERROR_SUCCESS},
      {"long path prefix trims nothing", "\\\\?\\C:\\a..\\b. ", "C:\\a..\\b. ", ERROR_SUCCESS},
      {"long path prefix keeps a single period", "\\\\?\\C:\\a.\\b", "C:\\a.\\b", ERROR_SUCCESS},
      {"long path prefix root", "\\\\?\\c:\\", "C:\\", ERROR_SUCCESS},
      {"long path prefix names no device", "\\\\?\\C:\\CON", "C:\\CON", ERROR_SUCCESS},
      {"long path prefix takes no dot", "\\\\?\\C:\\a\\.\\b", "", ERROR_INVALID_NAME},
      {"long path prefix takes no dot-dot", "\\\\?\\C:\\a\\..", "", ERROR_INVALID_NAME},
      {"long path prefix takes no empty name", "\\\\?\\C:\\a\\\\b", "", ERROR_INVALID_NAME},
      {"long path prefix takes no slash", "\\\\?\\C:\\a/b", "", ERROR_INVALID_NAME},
      {"long path prefix checks names", "\\\\?\\C:\\a*b", "", ERROR_INVALID_NAME},
      {"long path prefix of a volume", "\\\\?\\C:", "", ERROR_BAD_PATHNAME},
      {"long path prefix of a share", "\\\\?\\UNC\\server\\share\\x", "", ERROR_BAD_NETPATH},
      {"long path prefix with slashes", "//?/C:/x", "", ERROR_BAD_PATHNAME},
      {"device namespace", "\\\\.\\C:\\x", "", ERROR_BAD_PATHNAME},
      {"empty", "", "", ERROR_PATH_NOT_FOUND},
      {"MAX_PATH characters", "C:\\" + std::string(MAX_PATH - 3, 'a'), "", ERROR_SUCCESS},
      {"longer than MAX_PATH", "C:\\" + std::string(MAX_PATH - 2, 'a'), "",
       ERROR_FILENAME_EXCED_RANGE},
  };
  for (const ParseCase& row : cases) {
    SCOPED_TRACE(row.name);
    WindowsPath path;
    const DWORD error = ParseWindowsPath(row.text.c_str(), kInstallDir, &path);
    EXPECT_EQ(error, row.error);
    if (error == ERROR_SUCCESS && row.expected[0] != '\0') {
      EXPECT_EQ(FormatWindowsPath(path), row.expected);
    }
  }
}

TEST(WindowsPathTest, NullIsAMissingPath) {
  WindowsPath path;
  EXPECT_EQ(ParseWindowsPath(nullptr, kInstallDir, &path), ERROR_PATH_NOT_FOUND);
}

TEST(WindowsPathTest, MarksDevicesAndTrailingSeparators) {
  struct {
    const char* text;
    bool reservedDevice;
    bool trailingSeparator;
  } const cases[] = {
      {"C:\\NUL", true, false},
      {"C:\\Apps\\nul.txt", true, false},
      {"lpt9.doc", true, false},
      {"C:\\a\\CON\\", true, true},
      {"C:\\a\\b\\", false, true},
      {"C:\\a\\b/", false, true},
      {"C:\\a\\b\\.", false, false},
      {"C:\\a\\NUL\\..", false, false},
      {"C:\\", false, true},
      {"C:\\nullish", false, false},
      {"\\\\?\\C:\\NUL", false, false},
      {"\\\\?\\C:\\a\\", false, true},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.text);
    WindowsPath path;
    ASSERT_EQ(ParseWindowsPath(row.text, kInstallDir, &path), ERROR_SUCCESS);
    EXPECT_EQ(path.reservedDevice, row.reservedDevice);
    EXPECT_EQ(path.trailingSeparator, row.trailingSeparator);
  }
}

TEST(WindowsPathTest, KnowsTheReservedDeviceNames) {
  struct {
    const char* name;
    bool reserved;
  } const cases[] = {
      {"CON", true},
      {"prn", true},
      {"Aux", true},
      {"nUl", true},
      {"COM1", true},
      {"com9", true},
      {"LPT1", true},
      {"lpt9", true},
      {"NUL.txt", true},
      {"nul .txt", true},
      {"AUX.x.y", true},
      {"CON  ", true},
      {"COM0", false},
      {"LPT10", false},
      {"COM", false},
      {"NULL", false},
      {"CONX.txt", false},
      {"xNUL", false},
      {" NUL", false},
      {"COM1x", false},
      // The superscript digits of code page 1252, as "Naming Files, Paths, and
      // Namespaces" lists COM¹ to LPT³.
      {"COM\xB9", true},
      {"lpt\xB2.txt", true},
      {"COM\xB3", true},
      {"COM\xB4", false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(IsReservedDeviceName(row.name), row.reserved);
  }
}

}  // namespace
