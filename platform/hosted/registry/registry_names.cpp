// Case-blind comparison and the UTF-8/UTF-16 conversions of registry names.
#include "registry/registry_names.h"

#include <string.h>
#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include "core/ascii.h"

namespace {

// A byte that does not start a valid UTF-8 sequence stands for itself, above
// every code point, so that it never matches a letter.
constexpr uint32_t kStrayByteBase = 0x110000;

// Reads the next code point of text from *at, stepping over it.
uint32_t NextCodePoint(std::string_view text, size_t* at) {
  const unsigned char lead = static_cast<unsigned char>(text[*at]);
  if (lead < 0x80) {
    ++*at;
    return lead;
  }
  unsigned length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (lead >= 0xF8 || length == 0 || *at + length > text.size()) {
    ++*at;
    return kStrayByteBase + lead;
  }
  uint32_t codePoint = lead & (0x3F >> (length - 1));
  for (unsigned i = 1; i < length; ++i) {
    const unsigned char next = static_cast<unsigned char>(text[*at + i]);
    if ((next & 0xC0) != 0x80) {
      ++*at;
      return kStrayByteBase + lead;
    }
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  *at += length;
  return codePoint;
}

// The upper-case form of a letter of the Latin, Greek and Cyrillic blocks.
uint32_t UpperCase(uint32_t c) {
  if (c < 0xE0) return AsciiUpper(c);
  if (c <= 0xFE) return c == 0xF7 ? c : c - 0x20;
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x137 && c != 0x130 && c != 0x131) return c & ~1u;
  if (c >= 0x139 && c <= 0x148) return (c & 1) ? c : c - 1;
  if (c >= 0x14A && c <= 0x177) return c & ~1u;
  if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c : c - 1;
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;
  if (c == 0x3C2) return 0x3A3;
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  return c;
}

// The next code point, upper-cased; ASCII, the common case, takes the short way.
uint32_t NextFolded(std::string_view text, size_t* at) {
  const unsigned char c = static_cast<unsigned char>(text[*at]);
  if (c < 0x80) {
    ++*at;
    return AsciiUpper<uint32_t>(c);
  }
  return UpperCase(NextCodePoint(text, at));
}

}  // namespace

bool SameRegistryName(std::string_view a, std::string_view b) {
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (a[i] == b[j] && static_cast<unsigned char>(a[i]) < 0x80) {
      ++i;
      ++j;
    } else if (NextFolded(a, &i) != NextFolded(b, &j)) {
      return false;
    }
  }
  return i == a.size() && j == b.size();
}

namespace {

// SipHash-1-3 over the owner and the name, under a key drawn once per
// process: names can't be chosen to collide.
uint64_t RotateLeft(uint64_t x, int bits) { return (x << bits) | (x >> (64 - bits)); }

struct HashKey {
  uint64_t k0, k1;
};

HashKey NewHashKey() {
  HashKey key = {0, 0};
  if (getrandom(&key, sizeof key, 0) != static_cast<ssize_t>(sizeof key)) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    key.k0 = static_cast<uint64_t>(now.tv_nsec) * 0x9E3779B97F4A7C15ull ^
             static_cast<uint64_t>(getpid());
    key.k1 = RotateLeft(key.k0, 29) ^ reinterpret_cast<uintptr_t>(&key);
  }
  return key;
}

class SipHasher {
 public:
  explicit SipHasher(const HashKey& key)
      : v0_(key.k0 ^ 0x736f6d6570736575ull),
        v1_(key.k1 ^ 0x646f72616e646f6dull),
        v2_(key.k0 ^ 0x6c7967656e657261ull),
        v3_(key.k1 ^ 0x7465646279746573ull) {}

  void Absorb(uint64_t word) {
    v3_ ^= word;
    Round();
    v0_ ^= word;
  }

  uint64_t Finish() {
    v2_ ^= 0xff;
    Round();
    Round();
    Round();
    return v0_ ^ v1_ ^ v2_ ^ v3_;
  }

 private:
  void Round() {
    v0_ += v1_;
    v1_ = RotateLeft(v1_, 13) ^ v0_;
    v0_ = RotateLeft(v0_, 32);
    v2_ += v3_;
    v3_ = RotateLeft(v3_, 16) ^ v2_;
    v0_ += v3_;
    v3_ = RotateLeft(v3_, 21) ^ v0_;
    v2_ += v1_;
    v1_ = RotateLeft(v1_, 17) ^ v2_;
    v2_ = RotateLeft(v2_, 32);
  }

  uint64_t v0_, v1_, v2_, v3_;
};

// Whether every byte of the name is ASCII.
bool IsAscii(std::string_view name) {
  unsigned char high = 0;
  for (unsigned char c : name) high |= c;
  return (high & 0x80) == 0;
}

// An ASCII name eight bytes to a word, upper-cased eight at a time.
void AbsorbAsciiName(SipHasher* hasher, std::string_view name) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  for (size_t at = 0; at < name.size(); at += 8) {
    uint64_t word = 0;
    memcpy(&word, name.data() + at, name.size() - at < 8 ? name.size() - at : 8);
    // Bytes from 'a' to 'z' lose 0x20: their top bit is set after adding
    // 0x80 - 'a' and clear after adding 0x80 - 'z' - 1 (no byte carries).
    const uint64_t lower = ((word + 0x1F * kOnes) ^ (word + 0x05 * kOnes)) & (0x80 * kOnes);
    hasher->Absorb(word - (lower >> 2));
  }
  hasher->Absorb(static_cast<uint64_t>(name.size()) << 56);
}

// Any other name by its folded code points, two to a word.
void AbsorbFoldedName(SipHasher* hasher, std::string_view name) {
  uint64_t word = 0;
  uint64_t count = 0;
  size_t at = 0;
  while (at < name.size()) {
    word |= static_cast<uint64_t>(NextFolded(name, &at)) << (32 * (count & 1));
    if ((++count & 1) == 0) {
      hasher->Absorb(word);
      word = 0;
    }
  }
  hasher->Absorb(word | (count << 56) | (uint64_t{1} << 55));
}

}  // namespace

uint64_t RegistryNameHash(uint32_t owner, std::string_view name) {
  static const HashKey key = NewHashKey();
  SipHasher hasher(key);
  hasher.Absorb(owner);
  // A name with other bytes never matches an ASCII name, so each form has
  // its own way to the hash.
  if (IsAscii(name)) {
    AbsorbAsciiName(&hasher, name);
  } else {
    AbsorbFoldedName(&hasher, name);
  }
  return hasher.Finish();
}

void AppendUtf8(std::string* out, uint32_t codePoint) {
  if (codePoint < 0x80) {
    out->push_back(static_cast<char>(codePoint));
  } else if (codePoint < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
    out->push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else if (codePoint < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
    out->push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
    out->push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  }
}

void AppendUtf16AsUtf8(std::string* out, const char16_t* units, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    uint32_t unit = units[i];
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < count && units[i + 1] >= 0xDC00 &&
        units[i + 1] < 0xE000) {
      unit = 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    }
    AppendUtf8(out, unit);
  }
}

void AppendUtf8AsUtf16Bytes(std::string* out, std::string_view text) {
  size_t at = 0;
  while (at < text.size()) {
    uint32_t codePoint = NextCodePoint(text, &at);
    if (codePoint >= kStrayByteBase) codePoint -= kStrayByteBase;
    auto put = [out](uint32_t unit) {
      out->push_back(static_cast<char>(unit & 0xFF));
      out->push_back(static_cast<char>(unit >> 8));
    };
    if (codePoint >= 0x10000) {
      put(0xD800 + ((codePoint - 0x10000) >> 10));
      put(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
    } else {
      put(codePoint);
    }
  }
}
