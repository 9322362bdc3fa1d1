// What one probe run does, read from MARLUN_PROBE_* environment variables so
// that a tail with quotes, blanks or backslashes passes through unchanged.
#ifndef MARLUN_TESTS_WINE_PROBE_OPTIONS_H
#define MARLUN_TESTS_WINE_PROBE_OPTIONS_H

#include <string>

struct ProbeOptions {
  std::string mode;         // MODE: "run" (default), "measure", "screenshot", "no-dialog" or
                            // "hidden" (the show state leaves the dialog unseen)
  std::string scenario;     // SCENARIO: label of the report lines
  std::string exe;          // EXE: Windows path of marlun.exe
  std::string commandLine;  // COMMAND_LINE, or "<EXE in quotes> <TAIL>"
  std::string directory;    // CWD: the program's current directory (C:\ by default)
  bool setUserProfile;      // USERPROFILE given: the child's value of it
  bool unsetUserProfile;    // USERPROFILE_UNSET=1: the child has none
  std::string userProfile;
  std::string end;       // END: how OK is pressed: click, bm_click, enter or space
  bool full;             // FULL=1: template, resources, the paused run, close attempts
  std::string hold;      // HOLD: a file held open without sharing during the run
  int showState;         // SHOW: the starter's show state, or -1 for none
  std::string baseSize;  // BASE_SIZE: "WxH", the dialog at 96 dpi; checks a scaled layout
  bool unseen;           // STATION=unseen: started on a window station no one sees
  bool flood;            // FLOOD=1: a thread of the probe's posts to the program's during the run
};

ProbeOptions ReadProbeOptions();

// The child's environment block: the probe's own, without MARLUN_PROBE_*,
// with USERPROFILE replaced or removed as the options say.
std::string ChildEnvironment(const ProbeOptions& options);

#endif
