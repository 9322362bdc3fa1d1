// Two passes over the template: measure, then write from a private copy.
#include "path_template.h"

#include "run_context.h"
#include "text.h"

namespace {

struct Directories {
  const char* install;
  const char* system;
  const char* windows;
};

// The directory a placeholder letter stands for, or null for no placeholder.
const char* PlaceholderValue(char letter, const Directories& dirs) {
  switch (letter) {
    case 'i': return dirs.install;
    case 's': return dirs.system;
    case 'w': return dirs.windows;
    default: return nullptr;
  }
}

// Length of the expansion, stopping early once it reaches limit.
unsigned MeasureExpansion(const char* text, const Directories& dirs, unsigned limit) {
  unsigned count = 0;
  for (const char* p = text; *p != '\0' && count < limit;) {
    if (p[0] == '%' && p[1] != '\0') {
      const char* value = PlaceholderValue(p[1], dirs);
      count += value != nullptr ? TextLength(value) : 2;
      p += 2;
    } else {
      ++count;
      ++p;
    }
  }
  return count;
}

// Writes the expansion; the caller has measured that it fits.
void WriteExpansion(char* out, const char* text, const Directories& dirs) {
  for (const char* p = text; *p != '\0';) {
    const char* value = p[0] == '%' && p[1] != '\0' ? PlaceholderValue(p[1], dirs) : nullptr;
    if (value != nullptr) {
      while (*value != '\0') *out++ = *value++;
      p += 2;
    } else if (p[0] == '%' && p[1] != '\0') {
      *out++ = *p++;
      *out++ = *p++;
    } else {
      *out++ = *p++;
    }
  }
  *out = '\0';
}

}  // namespace

bool ExpandPathTemplate(char* buffer, unsigned capacity, const char* installDir,
                        const char* systemDir, const char* windowsDir) {
  const Directories dirs{installDir, systemDir, windowsDir};
  if (MeasureExpansion(buffer, dirs, capacity) >= capacity) return false;

  char copy[kPathBufferSize];
  const unsigned templateLength = TextLength(buffer);
  if (templateLength >= sizeof copy) return false;
  for (unsigned i = 0; i <= templateLength; ++i) copy[i] = buffer[i];

  WriteExpansion(buffer, copy, dirs);
  return true;
}
