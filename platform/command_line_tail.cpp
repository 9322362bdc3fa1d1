// Pure text rule shared by both process entries; touches no platform call.
#include "command_line_tail.h"

namespace {

bool IsBlankOrControl(char c) {
  const unsigned char code = static_cast<unsigned char>(c);
  return code >= 1 && code <= 32;
}

}  // namespace

const char* CommandLineTail(const char* commandLine) {
  const char* p = commandLine;
  if (*p == '"') {
    ++p;
    while (*p != '\0' && *p != '"') ++p;
    if (*p == '"') ++p;
  } else {
    while (static_cast<unsigned char>(*p) > 32) ++p;
  }
  while (IsBlankOrControl(*p)) ++p;
  return p;
}
