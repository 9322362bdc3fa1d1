// Check lines go to standard output, flushed at once: the runner reads them
// while the program waits for its answers.
#include "probe_report.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

const char* g_scenario = "probe";  // label of every line
bool g_tap = false;                // numbered TAP lines
int g_failed = 0;                  // checks that failed so far
int g_passed = 0;                  // checks that passed so far
int g_expected = 0;                // failed checks the list expects on this platform
const std::vector<ExpectedResult>* g_expectedList = nullptr;
const char* g_platform = "";

}  // namespace

void SetReportScenario(const char* scenario) { g_scenario = scenario; }

void UseTapReport() { g_tap = true; }

void UseExpectedResults(const std::vector<ExpectedResult>* list, const char* platform) {
  g_expectedList = list;
  g_platform = platform;
}

bool Check(bool passed, const char* what, const char* detailFormat, ...) {
  const int number = g_passed + g_failed + g_expected + 1;
  if (passed) {
    ++g_passed;
    if (g_tap)
      std::printf("ok %d - %s: %s\n", number, g_scenario, what);
    else
      std::printf("ok   %s: %s\n", g_scenario, what);
  } else {
    char detail[600] = "";
    va_list args;
    va_start(args, detailFormat);
    std::vsnprintf(detail, sizeof detail, detailFormat, args);
    va_end(args);
    const ExpectedResult* expected =
        g_expectedList == nullptr ? nullptr
                                  : FindExpectedResult(*g_expectedList, g_platform,
                                                       std::string(g_scenario) + ": " + what);
    if (expected != nullptr) {
      ++g_expected;
      std::printf("not ok %d - %s: %s # TODO expected on %s: %s; %s\n", number, g_scenario, what,
                  g_platform, expected->why.c_str(), detail);
      std::fflush(stdout);
      return passed;
    }
    ++g_failed;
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

int ExpectedChecks() { return g_expected; }
