// Fuzzes ExpandPathTemplate against a plain std::string expansion: the result,
// the untouched buffer on refusal, and no write past the capacity.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "path_template.h"
#include "run_context.h"

namespace {

// The text up to its first NUL, as a C string sees it.
std::string UpToNul(const std::string& text) { return text.substr(0, text.find('\0')); }

std::string ReferenceExpansion(const std::string& text, const std::string& install,
                               const std::string& system, const std::string& windows) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char letter = text[++i];
    if (letter == 'i') {
      out += install;
    } else if (letter == 's') {
      out += system;
    } else if (letter == 'w') {
      out += windows;
    } else {
      out += '%';
      out += letter;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const unsigned capacity = input.ConsumeIntegralInRange<unsigned>(1, 1200);
  const std::string install = UpToNul(input.ConsumeRandomLengthString(700));
  const std::string system = UpToNul(input.ConsumeRandomLengthString(700));
  const std::string windows = UpToNul(input.ConsumeRandomLengthString(700));
  std::string pattern = UpToNul(input.ConsumeRemainingBytesAsString());
  if (pattern.size() >= capacity) pattern.resize(capacity - 1);

  // Exactly capacity bytes on the heap, so that AddressSanitizer sees any
  // write past them; the bytes after the template are filled to spot changes.
  std::vector<char> before(capacity, '\x5A');
  std::memcpy(before.data(), pattern.c_str(), pattern.size() + 1);
  char* buffer = static_cast<char*>(std::malloc(capacity));
  std::memcpy(buffer, before.data(), capacity);

  const std::string expected = ReferenceExpansion(pattern, install, system, windows);
  // The private copy holds a template of at most kPathBufferSize - 1 characters.
  const bool fits = expected.size() < capacity && pattern.size() < kPathBufferSize;
  const bool result =
      ExpandPathTemplate(buffer, capacity, install.c_str(), system.c_str(), windows.c_str());

  if (result != fits) std::abort();
  if (result && expected != buffer) std::abort();
  if (!result && std::memcmp(buffer, before.data(), capacity) != 0) std::abort();
  std::free(buffer);
  return 0;
}
