// Holds the one host of the hosted windows and ends the process when input
// has ended for good.
#include "windowing/windowing_host.h"

#include <stdio.h>
#include <stdlib.h>

namespace {

const WindowingHost* g_host = nullptr;

}  // namespace

void SetWindowingHost(const WindowingHost* host) { g_host = host; }

void PollHost(bool wait) {
  if (g_host != nullptr) {
    g_host->pollInput(g_host->state, wait);
  } else if (wait) {
    EndForLackOfInput();
  }
}

void RepaintHost() {
  if (g_host != nullptr && g_host->repaint != nullptr) g_host->repaint(g_host->state);
}

void EndForLackOfInput() {
  fputs("marlun: input has ended and nothing can press OK any more\n", stderr);
  exit(kInputEndedStatus);
}
