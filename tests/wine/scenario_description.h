// A scenario as a small text file, one directive a line ("name rest of the
// line", the rest taken exactly, blanks included): the machine's items, how
// marlun.exe is started and OK pressed, and the items the run must leave.
//
//   scenario NAME          what TEXT            bits 32|64
//   exe PATH               where the program's copy is started from
//   tail TEXT              command-line TEXT    (a whole command line instead)
//   command-from-entry KEY|NAME   the command line read from that value once the
//                          machine is made, started as the list of programs starts it
//   cwd PATH               profile PATH         profile-unset
//   end click|bm_click|enter|space              full
//   hold PATH              show N               station unseen
//   no-dialog              plant PATH           marker PATH
//   hidden                 (the show state leaves the dialog unseen)
//   flood                  (a thread posts to the program's from its first file row on)
//   base-size WxH          screenshot (the runner is asked for one before OK)
//   dpi N                  the display's dpi the scaled layout needs
//   short-tail             the tail given in its short names once the machine is made
//   dir PATH   file PATH   key KEY   value KEY|NAME|DATA
//   read-only PATH         a read-only file, or an item above made read-only
//   link PATH|TARGET       a user's link at PATH to the directory TARGET, made
//                          after the items (a junction; under Wine the runner's)
//   value-dword KEY|NAME|HEX
//   kept dir PATH | file PATH | key KEY | value KEY|NAME
//   snapshot               the end state printed whole ("# state" lines)
//                          instead of checked against the kept items
//
// Keys start with HKLM\ or HKCU\ and name the view a 32-bit program sees;
// with "bits 64" they name the 64-bit view, and HKLM\SOFTWARE\WOW6432Node\...
// the 32-bit one.
#ifndef MARLUN_TESTS_WINE_SCENARIO_DESCRIPTION_H
#define MARLUN_TESTS_WINE_SCENARIO_DESCRIPTION_H

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "probe_options.h"

struct MachineItem {
  std::string kind;  // "dir", "file", "key", "value"
  std::string path;  // a Windows path, or a key
  std::string name;  // a value's name
  std::string data;  // a value's data (REG_SZ)
  bool readOnly;     // a file (or directory) without write permission
  bool dword;        // a REG_DWORD value of dwordData, not a string
  DWORD dwordData;

  // "file PATH", "key KEY", "value KEY|NAME": as kept lines name it.
  std::string Label() const;
};

struct ScenarioDescription {
  int bits = 32;                   // 64: needs 64-bit Windows
  ProbeOptions run;                // how the program is started and watched
  std::string tail;                // the command-line tail
  bool wholeCommandLine = false;   // run.commandLine given whole, not from exe and tail
  std::string commandFromEntry;    // "KEY|NAME": the command line read from that value
  std::string plant;               // where the planted comctl32.dll is copied
  std::string marker;              // a file that must not appear (removed after)
  std::vector<MachineItem> items;  // in order, parents before children
  std::vector<std::string> kept;   // labels of the items that must remain
  std::vector<std::pair<std::string, std::string>> links;  // a user's link, where to
  bool snapshot = false;                                   // the end state printed whole
  int dpi = 0;             // the display's dpi a scaled check needs, when not 0
  bool shortTail = false;  // the tail given in its short (8.3) names
};

// Reads a description; false with *error set for a line it does not know.
bool ReadScenarioDescription(const char* path, ScenarioDescription* scenario, std::string* error);

#endif
