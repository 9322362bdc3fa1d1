// Case folding of ASCII letters for the tests' own models and references,
// written apart from the stand-in's: every other byte stays as it is.
#ifndef MARLUN_TESTS_ASCII_CASE_H
#define MARLUN_TESTS_ASCII_CASE_H

#include <string>
#include <string_view>

// The lower-case form of an ASCII letter; any other byte as it is.
constexpr char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The text with its ASCII letters in lower case.
inline std::string AsciiLower(std::string text) {
  for (char& c : text) c = AsciiLower(c);
  return text;
}

// The same text but for the case of ASCII letters.
inline bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

#endif
