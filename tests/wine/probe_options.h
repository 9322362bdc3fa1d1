// How one run of marlun.exe is started and watched, as a scenario's
// description gives it.
#ifndef MARLUN_TESTS_WINE_PROBE_OPTIONS_H
#define MARLUN_TESTS_WINE_PROBE_OPTIONS_H

#include <string>

struct ProbeOptions {
  std::string mode;         // "run", "screenshot", "no-dialog" or "hidden" (the show
                            // state leaves the dialog unseen)
  std::string scenario;     // label of the report lines
  std::string exe;          // Windows path of marlun.exe
  std::string commandLine;  // the whole command line, "<exe in quotes> <tail>" usually
  bool exeFromCommandLine;  // the program found from the command line, as the list of
                            // installed programs starts an entry's command, not from exe
  std::string directory;    // the program's current directory
  bool setUserProfile;      // USERPROFILE given: the child's value of it
  bool unsetUserProfile;    // the child has no USERPROFILE
  std::string userProfile;
  std::string end;       // how OK is pressed: click, bm_click, enter or space
  bool full;             // template, resources, the paused run, close attempts
  std::string hold;      // a file held open without sharing during the run
  int showState;         // the starter's show state, or -1 for none
  std::string baseSize;  // "WxH", the dialog at 96 dpi; checks a scaled layout
  bool unseen;           // started on a window station no one sees
  bool flood;            // a thread of this program's posts to the program's during the run
};

// The child's environment block: this program's own, with USERPROFILE
// replaced or removed as the options say.
std::string ChildEnvironment(const ProbeOptions& options);

#endif
