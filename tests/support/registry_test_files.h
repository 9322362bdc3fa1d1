// Helpers of the registry tests: registry.reg in UTF-16LE, and what a machine
// folder holds.
#ifndef MARLUN_TESTS_REGISTRY_TEST_FILES_H
#define MARLUN_TESTS_REGISTRY_TEST_FILES_H

#include <filesystem>
#include <set>
#include <string>

#include "registry/registry_names.h"

// The UTF-8 text as a UTF-16LE file after its byte-order mark.
inline std::string Utf16File(const std::string& text) {
  std::string bytes = "\xFF\xFE";
  AppendUtf8AsUtf16Bytes(&bytes, text);
  return bytes;
}

// The names of the entries directly in a folder.
inline std::set<std::string> FolderEntries(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

#endif
