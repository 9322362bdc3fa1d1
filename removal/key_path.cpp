// Walks a key path with RegOpenKeyExA, closing each parent as it goes.
#include "key_path.h"

namespace {

constexpr unsigned kNameBufferSize = 1024;

struct RootName {
  const char* name;
  HKEY key;
};

bool SameText(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

// Copies text up to the next backslash or the end into name; false when it
// would not fit. *end is left at the character that stopped the copy.
bool CopyName(const char* text, char (&name)[kNameBufferSize], const char** end) {
  unsigned length = 0;
  while (text[length] != '\0' && text[length] != '\\') {
    if (length + 1 >= kNameBufferSize) return false;
    name[length] = text[length];
    ++length;
  }
  name[length] = '\0';
  *end = text + length;
  return true;
}

HKEY PredefinedKey(const char* rootName) {
  static const RootName roots[] = {
      {"HKCR", HKEY_CLASSES_ROOT},
      {"HKCU", HKEY_CURRENT_USER},
      {"HKLM", HKEY_LOCAL_MACHINE},
      {"HKUS", HKEY_USERS},
  };
  for (const RootName& root : roots) {
    if (SameText(rootName, root.name)) return root.key;
  }
  return nullptr;
}

}  // namespace

HKEY OpenKeyPath(const char* keyPath) {
  char name[kNameBufferSize];
  const char* p = keyPath;
  if (!CopyName(p, name, &p)) return nullptr;
  HKEY current = PredefinedKey(name);
  if (current == nullptr) return nullptr;

  while (*p != '\0') {
    ++p;                    // the backslash
    if (*p == '\0') break;  // a trailing backslash is ignored
    const bool fits = CopyName(p, name, &p);
    HKEY next = nullptr;
    const LONG status =
        fits ? RegOpenKeyExA(current, name, 0, KEY_ALL_ACCESS, &next) : ERROR_BADKEY;
    RegCloseKey(current);
    if (status != ERROR_SUCCESS) return nullptr;
    current = next;
  }
  return current;
}
