// File names in the ANSI code page the stand-in follows, 1252 (Western
// European): their case folding, as NTFS's upcase table folds the characters
// those bytes stand for. Host names are taken as bytes of that code page.
#ifndef MARLUN_HOSTED_CORE_CODE_PAGE_H
#define MARLUN_HOSTED_CORE_CODE_PAGE_H

#include <string_view>

// The upper-case form of a code page 1252 byte: ASCII letters, the accented
// letters (à-þ but ÷ to À-Þ but ×), š œ ž to Š Œ Ž and ÿ to Ÿ. Letters whose
// upper case the code page lacks (ß, µ) stay as they are.
constexpr unsigned char CodePageUpper(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 'A');
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 0x20);
  switch (c) {
    case 0x9A: return 0x8A;
    case 0x9C: return 0x8C;
    case 0x9E: return 0x8E;
    case 0xFF: return 0x9F;
    default: return c;
  }
}

// The same name but for case, as Windows matches file names.
inline bool EqualIgnoringCodePageCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (CodePageUpper(static_cast<unsigned char>(a[i])) !=
        CodePageUpper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

#endif
