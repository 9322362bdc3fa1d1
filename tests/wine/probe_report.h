// The report: one line per check. The probe writes the runner's own lines;
// the scenarios program writes TAP ("ok N - ...", "not ok N - ... # detail").
#ifndef MARLUN_TESTS_WINE_PROBE_REPORT_H
#define MARLUN_TESTS_WINE_PROBE_REPORT_H

#include <vector>

#include "expected_results.h"

// Names the scenario that starts every following line.
void SetReportScenario(const char* scenario);

// From now on, checks are numbered TAP lines and notes TAP comments.
void UseTapReport();

// Prints "ok   <scenario>: <what>" or "FAIL <scenario>: <what> (<detail>)"
// (in TAP: "ok N - <scenario>: <what>", "not ok N - <scenario>: <what> # <detail>");
// returns passed. The detail is a printf format, used only on failure.
bool Check(bool passed, const char* what, const char* detailFormat, ...)
    __attribute__((format(printf, 3, 4)));

// Prints "note <scenario>: <text>" (in TAP "# <scenario>: <text>"), a
// measured value that is not a check.
void Note(const char* format, ...) __attribute__((format(printf, 1, 2)));

// From now on, a failed check that the list names for this platform is
// reported as expected (in TAP "not ok N - <scenario>: <what> # TODO expected
// on <platform>: <why>; <detail>") and counted by ExpectedChecks, not by
// FailedChecks. The list must outlive the report.
void UseExpectedResults(const std::vector<ExpectedResult>* list, const char* platform);

int FailedChecks();
int PassedChecks();
int ExpectedChecks();

#endif
