// Check lines go to standard output, flushed at once: the runner reads them
// while the program waits for its answers.
#include "probe_report.h"

#include <cstdarg>
#include <cstdio>

namespace {

const char* g_scenario = "probe";  // label of every line
bool g_tap = false;                // numbered TAP lines
int g_failed = 0;                  // checks that failed so far
int g_passed = 0;                  // checks that passed so far

}  // namespace

void SetReportScenario(const char* scenario) { g_scenario = scenario; }

void UseTapReport() { g_tap = true; }

bool Check(bool passed, const char* what, const char* detailFormat, ...) {
  const int number = g_passed + g_failed + 1;
  if (passed) {
    ++g_passed;
    if (g_tap)
      std::printf("ok %d - %s: %s\n", number, g_scenario, what);
    else
      std::printf("ok   %s: %s\n", g_scenario, what);
  } else {
    ++g_failed;
    char detail[600] = "";
    va_list args;
    va_start(args, detailFormat);
    std::vsnprintf(detail, sizeof detail, detailFormat, args);
    va_end(args);
    if (g_tap)
      std::printf("not ok %d - %s: %s # %s\n", number, g_scenario, what, detail);
    else
      std::printf("FAIL %s: %s (%s)\n", g_scenario, what, detail);
  }
  std::fflush(stdout);
  return passed;
}

void Note(const char* format, ...) {
  char text[600];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::printf(g_tap ? "# %s: %s\n" : "note %s: %s\n", g_scenario, text);
  std::fflush(stdout);
}

int FailedChecks() { return g_failed; }

int PassedChecks() { return g_passed; }
