// The list of expected differences: parsed once, looked up by exact names, so
// that an entry stands for one check on one platform and nothing more.
#include "expected_results.h"

namespace {

const std::string kSeparator = " | ";

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

bool ParseExpectedResults(const std::string& text, std::vector<ExpectedResult>* list,
                          std::string* error) {
  size_t start = 0;
  int number = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = Trimmed(text.substr(start, end - start));
    start = end + 1;
    ++number;
    if (line.empty() || line[0] == '#') continue;
    const size_t first = line.find(kSeparator);
    const size_t second =
        first == std::string::npos ? first : line.find(kSeparator, first + kSeparator.size());
    ExpectedResult entry;
    if (second != std::string::npos) {
      entry.platform = line.substr(0, first);
      entry.check = line.substr(first + kSeparator.size(), second - first - kSeparator.size());
      entry.why = line.substr(second + kSeparator.size());
    }
    if ((entry.platform != "windows" && entry.platform != "wine") ||
        entry.check.find(": ") == std::string::npos || entry.why.empty()) {
      *error =
          "line " + std::to_string(number) + " is not PLATFORM | SCENARIO: CHECK | WHY: " + line;
      return false;
    }
    list->push_back(entry);
  }
  return true;
}

const ExpectedResult* FindExpectedResult(const std::vector<ExpectedResult>& list,
                                         const std::string& platform, const std::string& check) {
  for (const ExpectedResult& entry : list)
    if (entry.platform == platform && entry.check == check) return &entry;
  return nullptr;
}
