// Stands for GetEnvironmentVariableA over the host process's environment.
#include <string.h>
#include <unistd.h>

#include <string>

#include "core/ascii.h"
#include "environment/environment_lookup.h"
#include "win32.h"

namespace {

// The length of an entry's name; a leading '=' belongs to the name, as in "=C:=C:\".
size_t NameLength(const char* entry) {
  const char* equals = entry[0] != '\0' ? strchr(entry + 1, '=') : nullptr;
  return equals != nullptr ? static_cast<size_t>(equals - entry) : strlen(entry);
}

bool NameMatches(const char* entry, size_t length, const char* name, bool exactCase) {
  const std::string entryName(entry, length);
  return exactCase ? entryName == name : EqualIgnoringAsciiCase(entryName, name);
}

const char* FindEntry(const char* name, bool exactCase) {
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const size_t length = NameLength(*entry);
    if ((*entry)[length] == '=' && NameMatches(*entry, length, name, exactCase)) {
      return *entry + length + 1;
    }
  }
  return nullptr;
}

}  // namespace

const char* FindEnvironmentValue(const char* name) {
  if (name == nullptr || name[0] == '\0' || strchr(name + 1, '=') != nullptr) return nullptr;
  const char* exact = FindEntry(name, true);
  return exact != nullptr ? exact : FindEntry(name, false);
}

DWORD AnswerText(const char* text, char* buffer, DWORD size) {
  const size_t length = strlen(text);
  if (buffer == nullptr || length >= size) return static_cast<DWORD>(length + 1);
  memcpy(buffer, text, length + 1);
  return static_cast<DWORD>(length);
}

// An empty variable answers 0 and, as on Windows, leaves the last error as it was.
DWORD WINAPI GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size) {
  const char* value = FindEnvironmentValue(name);
  if (value == nullptr) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  return AnswerText(value, buffer, size);
}
