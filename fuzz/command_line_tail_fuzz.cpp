// Fuzzes CommandLineTail against an index-based restatement of the rule: the
// tail is a suffix of the command line and starts where the rule says.
#include <cstdlib>
#include <cstring>
#include <string>

#include "command_line_tail.h"

namespace {

bool IsBlankOrControl(unsigned char c) { return c >= 1 && c <= 32; }

size_t ReferenceTailStart(const std::string& line) {
  size_t i = 0;
  if (!line.empty() && line[0] == '"') {
    const size_t close = line.find('"', 1);
    i = close == std::string::npos ? line.size() : close + 1;
  } else {
    while (i < line.size() && static_cast<unsigned char>(line[i]) > 32) ++i;
  }
  while (i < line.size() && IsBlankOrControl(static_cast<unsigned char>(line[i]))) ++i;
  return i;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string line(reinterpret_cast<const char*>(data),
                         strnlen(reinterpret_cast<const char*>(data), size));
  // A heap copy of exactly the line and its terminator: reading past it is caught.
  char* text = static_cast<char*>(std::malloc(line.size() + 1));
  std::memcpy(text, line.c_str(), line.size() + 1);

  const char* tail = CommandLineTail(text);
  if (tail < text || tail > text + line.size()) std::abort();
  if (static_cast<size_t>(tail - text) != ReferenceTailStart(line)) std::abort();
  if (IsBlankOrControl(static_cast<unsigned char>(*tail))) std::abort();
  std::free(text);
  return 0;
}
