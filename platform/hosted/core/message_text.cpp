// Escapes outside text for the program's one-line messages.
#include "core/message_text.h"

#include <string.h>

namespace {

// Bytes a terminal may take as a command: C0 controls, DEL and C1 controls
// (0x80-0x9F, which 8-bit terminals read as such), and the lead byte 0xC2 of
// a C1 control in UTF-8, which UTF-8 terminals read as one.
bool IsControl(const unsigned char* at) {
  const unsigned char byte = at[0];
  if (byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte <= 0x9F)) return true;
  return byte == 0xC2 && at[1] >= 0x80 && at[1] <= 0x9F;
}

// The escaped form of the byte at `at` in piece; its length.
size_t EscapeByte(const unsigned char* at, char piece[4]) {
  static const char kHex[] = "0123456789abcdef";
  const unsigned char byte = at[0];
  if (IsControl(at)) {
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
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
  char piece[4];
  size_t whole = 0;
  for (const unsigned char* p = bytes; *p != '\0'; ++p) whole += EscapeByte(p, piece);
  // Cut: leave room for "..." and the terminator.
  const size_t room = whole < size ? size - 1 : (size > 4 ? size - 4 : 0);
  size_t used = 0;
  for (const unsigned char* p = bytes; *p != '\0'; ++p) {
    const size_t length = EscapeByte(p, piece);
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
