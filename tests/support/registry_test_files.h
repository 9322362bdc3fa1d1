// registry.reg in UTF-16LE, for the registry tests.
#ifndef MARLUN_TESTS_REGISTRY_TEST_FILES_H
#define MARLUN_TESTS_REGISTRY_TEST_FILES_H

#include <string>

#include "registry/registry_names.h"

// The UTF-8 text as a UTF-16LE file after its byte-order mark.
inline std::string Utf16File(const std::string& text) {
  std::string bytes = "\xFF\xFE";
  AppendUtf8AsUtf16Bytes(&bytes, text);
  return bytes;
}

#endif
