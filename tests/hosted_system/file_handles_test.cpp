// What the stand-in's handles tell: full paths of the long path prefix kept
// as written, real paths in NT and DOS form, and characters of ANSI text.
#include <gtest/gtest.h>

#include <string>

#include "machine_folder.h"
#include "win32.h"

namespace {

TEST(FileHandlesTest, KeepsALongPathPrefixWhole) {
  struct {
    const char* path;
    const char* full;
  } const cases[] = {
      {"\\\\?\\C:\\Apps\\a..\\b. ", "\\\\?\\C:\\Apps\\a..\\b. "},
      {"\\\\?\\c:\\", "\\\\?\\c:\\"},
      {"C:\\Apps\\a..\\b. ", "C:\\Apps\\a..\\b"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.path);
    char full[MAX_PATH];
    const DWORD length = GetFullPathNameA(row.path, sizeof full, full, nullptr);
    EXPECT_EQ(std::string(full, length), row.full);
  }
}

// Where a handle really is, as the walk asks it (NT form) and as the DOS form
// gives it: drive A is volume 1, so C is HarddiskVolume3.
TEST(FileHandlesTest, TellsRealPathsInNtAndDosForm) {
  MachineFolder machine;
  machine.AddFile("C:\\Apps\\Marlith\\doc\\README.HTM");
  machine.AddDirectory("D:\\");
  struct {
    const char* path;
    DWORD flags;
    const char* real;
  } const cases[] = {
      {"\\\\?\\C:\\apps\\MARLITH\\doc\\readme.htm", FILE_NAME_NORMALIZED | VOLUME_NAME_NT,
       "\\Device\\HarddiskVolume3\\Apps\\Marlith\\doc\\README.HTM"},
      {"\\\\?\\C:\\", FILE_NAME_NORMALIZED | VOLUME_NAME_NT, "\\Device\\HarddiskVolume3\\"},
      {"D:\\", FILE_NAME_NORMALIZED | VOLUME_NAME_NT, "\\Device\\HarddiskVolume4\\"},
      {"C:\\Apps", FILE_NAME_NORMALIZED | VOLUME_NAME_DOS, "\\\\?\\C:\\Apps"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.path);
    const HANDLE handle = CreateFileA(row.path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    char real[MAX_PATH];
    const DWORD length = GetFinalPathNameByHandleA(handle, real, sizeof real, row.flags);
    EXPECT_EQ(std::string(real, length), row.real);
    CloseHandle(handle);
  }
}

TEST(FileHandlesTest, StepsThroughAnsiTextOneByteACharacter) {
  const char text[] = "a\x81\\";
  EXPECT_EQ(CharNextA(text), text + 1);
  EXPECT_EQ(CharNextA(text + 1), text + 2);
  EXPECT_EQ(CharNextA(text + 3), text + 3);  // the terminator is the end
}

}  // namespace
