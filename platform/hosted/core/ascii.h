// ASCII helpers of the stand-in: case folding of ASCII letters (every other
// byte or unit stays as it is; file names fold as the code page does, in
// core/code_page.h) and the control bytes that stand for keys.
#ifndef MARLUN_HOSTED_CORE_ASCII_H
#define MARLUN_HOSTED_CORE_ASCII_H

#include <stddef.h>

#include <string_view>

constexpr char kAsciiEndOfText = 0x03;  // what Ctrl+C types
constexpr char kAsciiEscape = 0x1B;

// The upper-case form of an ASCII letter; any other byte or UTF-16 unit as it is.
template <typename Unit>
constexpr Unit AsciiUpper(Unit c) {
  return c >= 'a' && c <= 'z' ? static_cast<Unit>(c - 'a' + 'A') : c;
}

// The same text but for the case of ASCII letters.
inline bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

#endif
