// The 53 rows, in the order they run: the installed-programs entry, documents,
// data, the desktop shortcut, the executables, and last the install directory.
#include "removal_table.h"

namespace {

constexpr EntryKind kFile = EntryKind::File;
constexpr EntryKind kDir = EntryKind::Directory;
constexpr const char* kUninstallKey =
    "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr const char* kPackageKey =
    "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\marlith";

}  // namespace

// clang-format off
const RemovalEntry RemovalTable[kRemovalTableSize] = {
  {EntryKind::RegistryValue, kPackageKey, "UninstallString"},
  {EntryKind::RegistryValue, kPackageKey, "DisplayName"},
  {EntryKind::RegistryKey,   kUninstallKey, "marlith"},
  {kFile, "%i\\doc\\README.HTM", ""},
  {kFile, "%i\\doc\\LICENSE", ""},
  {kDir,  "%i\\doc", ""},
  {kFile, "%i\\data\\snd09.wav", ""},
  {kFile, "%i\\data\\pic01.rgb", ""},
  {kFile, "%i\\data\\pic01.rgb", ""},  // the same file again: finds nothing
  {kFile, "%i\\data\\pic02.rgb", ""},
  {kFile, "%i\\data\\pic03.rgb", ""},
  {kFile, "%i\\data\\pic04.rgb", ""},
  {kFile, "%i\\data\\pic05.rgb", ""},
  {kFile, "%i\\data\\pic06.rgb", ""},
  {kFile, "%i\\data\\pic07.rgb", ""},
  {kFile, "%i\\data\\pic08.rgb", ""},
  {kFile, "%i\\data\\pic09.rgb", ""},
  {kFile, "%i\\data\\pic10.rgb", ""},
  {kFile, "%i\\data\\pic11.rgb", ""},
  {kFile, "%i\\data\\pic12.rgb", ""},
  {kFile, "%i\\data\\pic13.rgb", ""},
  {kFile, "%i\\data\\pic14.rgb", ""},
  {kFile, "%i\\data\\pic15.rgb", ""},
  {kFile, "%i\\data\\pic16.rgb", ""},
  {kFile, "%i\\data\\pic17.rgb", ""},
  {kFile, "%i\\data\\pic18.rgb", ""},
  {kFile, "%i\\data\\pic19.rgb", ""},
  {kFile, "%i\\data\\pic20.rgb", ""},
  {kFile, "%i\\data\\pic21.rgb", ""},
  {kFile, "%i\\data\\pic22.rgb", ""},
  {kFile, "%i\\data\\pic23.rgb", ""},
  {kFile, "%i\\data\\pic24.rgb", ""},
  {kFile, "%i\\data\\pic25.rgb", ""},
  {kFile, "%i\\data\\pic26.rgb", ""},
  {kFile, "%i\\data\\snd01.wav", ""},
  {kFile, "%i\\data\\snd02.wav", ""},
  {kFile, "%i\\data\\snd03.wav", ""},
  {kFile, "%i\\data\\snd04.wav", ""},
  {kFile, "%i\\data\\snd05.wav", ""},
  {kFile, "%i\\data\\snd06.wav", ""},
  {kFile, "%i\\data\\snd07.wav", ""},
  {kFile, "%i\\data\\snd08.wav", ""},
  {kFile, "%i\\data\\snd09.wav", ""},  // the same file as row 6: finds nothing
  {kFile, "%i\\data\\snd10.wav", ""},
  {kFile, "%i\\data\\snd11.wav", ""},
  {kFile, "%i\\data\\snd12.wav", ""},
  {kFile, "%i\\data\\snd13.wav", ""},
  {kDir,  "%i\\data", ""},
  {EntryKind::DesktopShortcut, "marlith", ""},
  {kFile, "%i\\marlith.exe", ""},
  {kFile, "%i\\marlsd.exe", ""},
  {kFile, "%i\\marlun.exe", ""},  // this program's own file
  {kDir,  "%i", ""},
};
// clang-format on
