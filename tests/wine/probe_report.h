// The probe's report: one line per check, read and counted by tests/wine/run.
#ifndef MARLUN_TESTS_WINE_PROBE_REPORT_H
#define MARLUN_TESTS_WINE_PROBE_REPORT_H

// Names the scenario that starts every following line.
void SetReportScenario(const char* scenario);

// Prints "ok   <scenario>: <what>" or "FAIL <scenario>: <what> (<detail>)";
// returns passed. The detail is a printf format, used only on failure.
bool Check(bool passed, const char* what, const char* detailFormat, ...)
    __attribute__((format(printf, 3, 4)));

// Prints "note <scenario>: <text>", a measured value that is not a check.
void Note(const char* format, ...) __attribute__((format(printf, 1, 2)));

int FailedChecks();

#endif
