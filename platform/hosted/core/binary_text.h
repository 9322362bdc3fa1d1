// Reading the binary formats the stand-in meets (resource files, dialog
// templates, UTF-16LE registry files): little-endian numbers and UTF-16 units
// narrowed to the 8-bit code page. The caller checks every length first.
#ifndef MARLUN_HOSTED_CORE_BINARY_TEXT_H
#define MARLUN_HOSTED_CORE_BINARY_TEXT_H

#include <stdint.h>

constexpr uint16_t ReadLittleEndian16(const unsigned char* at) {
  return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

constexpr uint32_t ReadLittleEndian32(const unsigned char* at) {
  return ReadLittleEndian16(at) | (static_cast<uint32_t>(ReadLittleEndian16(at + 2)) << 16);
}

// A UTF-16 unit as a character of the 8-bit code page: units above 0xFF,
// which it can't hold, become '?'.
constexpr char NarrowUtf16Unit(uint16_t unit) {
  return unit <= 0xFF ? static_cast<char>(unit) : '?';
}

#endif
