// The checks whose result is known to differ on one platform, read from the
// list beside the scenarios (tests/wine/expected-results.txt), one a line:
//   PLATFORM | SCENARIO: CHECK | WHY
// PLATFORM is "windows" or "wine"; SCENARIO: CHECK names a check exactly as
// its failing report line does. Blank lines and lines starting with # are
// comments.
#ifndef MARLUN_TESTS_WINE_EXPECTED_RESULTS_H
#define MARLUN_TESTS_WINE_EXPECTED_RESULTS_H

#include <string>
#include <vector>

struct ExpectedResult {
  std::string platform;  // "windows" or "wine"
  std::string check;     // "SCENARIO: CHECK"
  std::string why;
};

// Parses the list's text; false with *error naming the first line it does not
// understand.
bool ParseExpectedResults(const std::string& text, std::vector<ExpectedResult>* list,
                          std::string* error);

// The entry for that check on that platform, or null: an exact match of both.
const ExpectedResult* FindExpectedResult(const std::vector<ExpectedResult>& list,
                                         const std::string& platform, const std::string& check);

#endif
