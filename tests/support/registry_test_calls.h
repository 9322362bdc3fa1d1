// The registry calls a test makes most: a value or a subkey of a key below
// HKEY_LOCAL_MACHINE deleted, the key opened and closed around it.
#ifndef MARLUN_TESTS_REGISTRY_TEST_CALLS_H
#define MARLUN_TESTS_REGISTRY_TEST_CALLS_H

#include "win32.h"

inline LONG DeleteValueOfKey(const char* keyPath, const char* name) {
  HKEY key = nullptr;
  LONG status = RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_ALL_ACCESS, &key);
  if (status != ERROR_SUCCESS) return status;
  status = RegDeleteValueA(key, name);
  RegCloseKey(key);
  return status;
}

inline LONG DeleteSubkeyOfKey(const char* keyPath, const char* name) {
  HKEY key = nullptr;
  LONG status = RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_ALL_ACCESS, &key);
  if (status != ERROR_SUCCESS) return status;
  status = RegDeleteKeyA(key, name);
  RegCloseKey(key);
  return status;
}

#endif
