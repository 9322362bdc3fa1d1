// The Windows path grammar, as text in and text out.
#include "files/windows_path.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

WindowsPath OnDrive(char drive, std::vector<std::string> names) {
  WindowsPath path;
  path.drive = drive;
  path.names = std::move(names);
  return path;
}

const WindowsPath kInstallDir = OnDrive('C', {"Apps", "Marlith"});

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
      {"network path", "\\\\server\\share\\x", "\\\\server\\share\\x", ERROR_SUCCESS},
      {"network path with slashes", "//server/share", "\\\\server\\share", ERROR_SUCCESS},
      {"long path prefix", "\\\\?\\C:\\x", "\\\\?\\C:\\x", ERROR_SUCCESS},
      {"long path prefix trims nothing", "\\\\?\\C:\\a..\\b. ", "\\\\?\\C:\\a..\\b. ",
       ERROR_SUCCESS},
      {"long path prefix keeps a single period", "\\\\?\\C:\\a.\\b", "\\\\?\\C:\\a.\\b",
       ERROR_SUCCESS},
      {"long path prefix root", "\\\\?\\c:\\", "\\\\?\\c:\\", ERROR_SUCCESS},
      {"long path prefix names no device", "\\\\?\\C:\\CON", "\\\\?\\C:\\CON", ERROR_SUCCESS},
      {"long path prefix takes no dot", "\\\\?\\C:\\a\\.\\b", "", ERROR_INVALID_NAME},
      {"long path prefix takes no dot-dot", "\\\\?\\C:\\a\\..", "", ERROR_INVALID_NAME},
      {"long path prefix takes no empty name", "\\\\?\\C:\\a\\\\b", "", ERROR_INVALID_NAME},
      {"long path prefix takes no slash", "\\\\?\\C:\\a/b", "", ERROR_INVALID_NAME},
      {"long path prefix checks names", "\\\\?\\C:\\a*b", "", ERROR_INVALID_NAME},
      {"long path prefix of a volume", "\\\\?\\C:", "\\\\?\\C:", ERROR_SUCCESS},
      {"long path prefix of a share", "\\\\?\\UNC\\server\\share\\x",
       "\\\\?\\UNC\\server\\share\\x", ERROR_SUCCESS},
      {"long path prefix with slashes", "//?/C:/x", "\\\\?\\C:\\x", ERROR_SUCCESS},
      {"device namespace", "\\\\.\\C:\\x", "\\\\.\\C:\\x", ERROR_SUCCESS},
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

enum class Root { kDrive, kShare, kDevice, kAbsentDevice };

struct RootCase {
  const char* text;
  const char* full;  // FormatWindowsPath: the root as written, then the names
  Root root;
  const char* server;  // a share's, as written
  const char* share;
  DWORD error;
  const char* source;  // where Windows' answer is written down
};

// "File path formats on Windows systems" (.NET documentation, FPF below);
// "Naming Files, Paths, and Namespaces" (NFP); the device-namespace climb in
// dotnet/docs issue 28279 (a "\\.\..\UNC\..\UNC\server\share" path that
// cmd.exe opens on Windows 10 21H2).
TEST(WindowsPathTest, SharesAndTheDeviceNamespaceResolveAsWindowsDoes) {
  const RootCase cases[] = {
      {"\\\\server\\share\\a\\..\\..\\..\\x", "\\\\server\\share\\x", Root::kShare, "server",
       "share", ERROR_SUCCESS, "FPF: '..' never climbs above the root, a UNC's server\\share"},
      {"\\\\server\\share\\a.\\b. ", "\\\\server\\share\\a\\b", Root::kShare, "server", "share",
       ERROR_SUCCESS, "FPF: names below a share trimmed as any"},
      {"\\\\server\\\\share//a", "\\\\server\\share\\a", Root::kShare, "server", "share",
       ERROR_SUCCESS, "FPF: separators after the first two collapse"},
      {"\\\\Server\\Share", "\\\\Server\\Share", Root::kShare, "Server", "Share", ERROR_SUCCESS,
       "FPF: the server and share as written"},
      {"\\\\server", "\\\\server", Root::kShare, "server", "", ERROR_SUCCESS,
       "FPF: a server alone, which no file call opens"},
      {"\\\\server\\share\\NUL", "\\\\server\\share\\NUL", Root::kShare, "server", "share",
       ERROR_SUCCESS, "FPF: a UNC path is told before legacy devices are looked for"},
      {"\\\\server\\share\\a*", "", Root::kShare, "", "", ERROR_INVALID_NAME,
       "NFP: '*' in no name"},
      {"\\\\\\x", "", Root::kShare, "", "", ERROR_BAD_PATHNAME, "FPF: a UNC path names a server"},
      {"\\\\.\\C:\\a\\..\\b", "\\\\.\\C:\\b", Root::kDrive, "", "", ERROR_SUCCESS,
       "FPF: '\\\\.\\' paths are normalised, only '\\\\?\\' ones are not"},
      {"\\\\.\\C:\\a.\\b. ", "\\\\.\\C:\\a\\b", Root::kDrive, "", "", ERROR_SUCCESS,
       "FPF: trimmed as any path"},
      {"//./c:/a", "\\\\.\\c:\\a", Root::kDrive, "", "", ERROR_SUCCESS,
       "FPF: told by two separators and a period, whichever the slashes"},
      {"\\\\.\\C:\\", "\\\\.\\C:\\", Root::kDrive, "", "", ERROR_SUCCESS, "FPF: the drive's root"},
      {"\\\\.\\C:\\CON", "\\\\.\\C:\\CON", Root::kDrive, "", "", ERROR_SUCCESS,
       "FPF: legacy devices only in DOS paths"},
      {"\\\\.\\C:\\..\\x", "\\\\.\\x", Root::kAbsentDevice, "", "", ERROR_SUCCESS,
       "FPF: the root of a device path is its prefix; issue 28279"},
      {"\\\\.\\..\\UNC\\..\\UNC\\s\\t\\f", "\\\\.\\UNC\\s\\t\\f", Root::kShare, "s", "t",
       ERROR_SUCCESS, "issue 28279: opened by cmd.exe"},
      {"\\\\.\\UNC\\s\\t\\..\\..\\x", "\\\\.\\UNC\\x", Root::kShare, "x", "", ERROR_SUCCESS,
       "FPF: the root of a device path is its prefix"},
      {"\\\\.\\C:", "\\\\.\\C:", Root::kAbsentDevice, "", "", ERROR_SUCCESS,
       "NFP: \\\\.\\C: is the volume, no directory"},
      {"\\\\.\\NUL", "\\\\.\\NUL", Root::kDevice, "", "", ERROR_SUCCESS,
       "NFP: the device namespace's devices"},
      {"\\\\.\\nul.txt", "\\\\.\\nul.txt", Root::kAbsentDevice, "", "", ERROR_SUCCESS,
       "NFP: an object name takes no extension"},
      {"\\\\.\\pipe\\x", "\\\\.\\pipe\\x", Root::kAbsentDevice, "", "", ERROR_SUCCESS,
       "NFP: other devices, which the machine has not"},
      {"\\\\.\\", "", Root::kDrive, "", "", ERROR_BAD_PATHNAME, "NFP: a prefix names no device"},
      {"\\\\?\\UNC\\s\\t\\a", "\\\\?\\UNC\\s\\t\\a", Root::kShare, "s", "t", ERROR_SUCCESS,
       "NFP: \\\\?\\UNC\\server\\share"},
      {"\\\\?\\unc\\s\\t\\", "\\\\?\\unc\\s\\t", Root::kShare, "s", "t", ERROR_SUCCESS,
       "NFP: object names match without regard to case"},
      {"\\\\?\\UNC\\s\\t\\a.\\b", "\\\\?\\UNC\\s\\t\\a.\\b", Root::kShare, "s", "t", ERROR_SUCCESS,
       "NFP: \\\\?\\ paths are not normalised"},
      {"\\\\?\\UNC\\s\\t\\..\\x", "", Root::kShare, "", "", ERROR_INVALID_NAME,
       "NFP: no '..' in a \\\\?\\ path"},
      {"\\\\?\\UNC\\s", "\\\\?\\UNC\\s", Root::kShare, "s", "", ERROR_SUCCESS,
       "NFP: a server alone"},
      {"\\\\?\\UNC", "", Root::kShare, "", "", ERROR_BAD_PATHNAME, "NFP: UNC names a server"},
      {"\\\\?\\NUL", "\\\\?\\NUL", Root::kDevice, "", "", ERROR_SUCCESS,
       "NFP: the device namespace's devices"},
  };
  for (const RootCase& row : cases) {
    SCOPED_TRACE(std::string(row.text) + " (" + row.source + ")");
    WindowsPath path;
    ASSERT_EQ(ParseWindowsPath(row.text, kInstallDir, &path), row.error);
    if (row.error != ERROR_SUCCESS) continue;
    EXPECT_EQ(FormatWindowsPath(path), row.full);
    EXPECT_EQ(path.server, row.server);
    EXPECT_EQ(path.share, row.share);
    EXPECT_EQ(path.reservedDevice, row.root == Root::kDevice);
    EXPECT_EQ(path.absentDevice, row.root == Root::kAbsentDevice);
  }
}

// A current directory on a share: relative names start there, a
// root-relative path at the share's root, another drive at its own root.
TEST(WindowsPathTest, RelativePathsOnAShareStayOnIt) {
  WindowsPath current = OnDrive('C', {"Apps"});
  current.server = "s";
  current.share = "t";
  current.root = "\\\\s\\t";
  const struct {
    const char* text;
    const char* full;
  } cases[] = {
      {"doc", "\\\\s\\t\\Apps\\doc"}, {"..\\..\\x", "\\\\s\\t\\x"}, {"\\doc", "\\\\s\\t\\doc"},
      {"C:doc", "C:\\doc"},           {"C:\\doc", "C:\\doc"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.text);
    WindowsPath path;
    ASSERT_EQ(ParseWindowsPath(row.text, current, &path), ERROR_SUCCESS);
    EXPECT_EQ(FormatWindowsPath(path), row.full);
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
