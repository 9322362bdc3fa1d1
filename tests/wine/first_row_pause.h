// Starting marlun.exe, plainly or held by the debugger at its first file row,
// so that input can be queued while the run is known to be unfinished.
#ifndef MARLUN_TESTS_WINE_FIRST_ROW_PAUSE_H
#define MARLUN_TESTS_WINE_FIRST_ROW_PAUSE_H

#include <windows.h>

struct ChildStart {
  const char* application;
  char* commandLine;
  void* environment;
  const char* directory;
  STARTUPINFOA* startup;
};

bool StartChild(const ChildStart& start, PROCESS_INFORMATION* child);

// Starts the program under the debugger with a breakpoint on GetFullPathNameA,
// runs it to its first call (row 3, after the three registry rows) and calls
// onPause while every thread of it is stopped there; then removes the
// breakpoint, lets it go on and detaches. False when it never got there.
bool StartHeldAtFirstDelete(const ChildStart& start, PROCESS_INFORMATION* child,
                            void (*onPause)(const PROCESS_INFORMATION& child, void* state),
                            void* state);

#endif
