// Escapes outside text for the program's one-line messages.
#include "core/message_text.h"

#include <string.h>

namespace {

// The escaped form of one byte in piece; its length.
size_t EscapeByte(unsigned char byte, char piece[4]) {
  static const char kHex[] = "0123456789abcdef";
  if (byte < 0x20 || byte == 0x7F) {
    piece[0] = '\\';
    piece[1] = 'x';
    piece[2] = kHex[byte >> 4];
    piece[3] = kHex[byte & 0xF];
    return 4;
  }
  piece[0] = static_cast<char>(byte);
  piece[1] = '\\';
  return byte == '\\' ? 2 : 1;
}

}  // namespace

void EscapeForMessage(const char* text, char* out, size_t size) {
  if (size == 0) return;
  char piece[4];
  size_t whole = 0;
  for (const char* p = text; *p != '\0'; ++p)
    whole += EscapeByte(static_cast<unsigned char>(*p), piece);
  // Cut: leave room for "..." and the terminator.
  const size_t room = whole < size ? size - 1 : (size > 4 ? size - 4 : 0);
  size_t used = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    const size_t length = EscapeByte(static_cast<unsigned char>(*p), piece);
    if (used + length > room) break;
    memcpy(out + used, piece, length);
    used += length;
  }
  if (whole >= size && size > 4) {
    memcpy(out + used, "...", 3);
    used += 3;
  }
  out[used] = '\0';
}
