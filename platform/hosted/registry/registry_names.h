// Registry names as the hosted registry compares them: ANSI strings are UTF-8
// here, and names match without regard to case, as Windows upper-cases them.
#ifndef MARLUN_HOSTED_REGISTRY_NAMES_H
#define MARLUN_HOSTED_REGISTRY_NAMES_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <string_view>

// True when the two names are the same but for case.
bool SameRegistryName(std::string_view a, std::string_view b);

// A hash that agrees with SameRegistryName, mixed with an owner number and
// keyed anew in every process.
uint64_t RegistryNameHash(uint32_t owner, std::string_view name);

// Appends one code point as UTF-8 (lone surrogates kept as three bytes).
void AppendUtf8(std::string* out, uint32_t codePoint);

// Appends UTF-16 code units as UTF-8; surrogate pairs are joined.
void AppendUtf16AsUtf8(std::string* out, const char16_t* units, size_t count);

// Appends UTF-8 text as UTF-16LE bytes.
void AppendUtf8AsUtf16Bytes(std::string* out, std::string_view text);

#endif
