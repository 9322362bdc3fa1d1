// Check lines go to standard output, flushed at once: the runner reads them
// while the probe waits for its answers.
#include "probe_report.h"

#include <cstdarg>
#include <cstdio>

namespace {

const char* g_scenario = "probe";  // label of every line
int g_failed = 0;                  // checks that failed so far

}  // namespace

void SetReportScenario(const char* scenario) { g_scenario = scenario; }

bool Check(bool passed, const char* what, const char* detailFormat, ...) {
  if (passed) {
    std::printf("ok   %s: %s\n", g_scenario, what);
  } else {
    ++g_failed;
    char detail[600] = "";
    va_list args;
    va_start(args, detailFormat);
    std::vsnprintf(detail, sizeof detail, detailFormat, args);
    va_end(args);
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
  std::printf("note %s: %s\n", g_scenario, text);
  std::fflush(stdout);
}

int FailedChecks() { return g_failed; }
