// Bounded text helpers: every write is checked against the capacity first.
#include "text.h"

unsigned TextLength(const char* text) {
  unsigned length = 0;
  while (text[length] != '\0') ++length;
  return length;
}

bool SameText(const char* a, const char* b) {
  for (; *a == *b; ++a, ++b) {
    if (*a == '\0') return true;
  }
  return false;
}

bool JoinText(char* buffer, unsigned capacity, const char* const* parts, unsigned count) {
  if (capacity == 0) return false;
  unsigned used = 0;
  for (unsigned i = 0; i < count; ++i) {
    for (const char* p = parts[i]; *p != '\0'; ++p) {
      if (used + 1 >= capacity) {
        buffer[0] = '\0';
        return false;
      }
      buffer[used++] = *p;
    }
  }
  buffer[used] = '\0';
  return true;
}
