// Large registry.reg texts of a given size: of a shape, for timing the parse,
// or an export file padded with another vendor's keys, for timing whole runs.
#ifndef MARLUN_TESTS_REGISTRY_GENERATED_FILES_H
#define MARLUN_TESTS_REGISTRY_GENERATED_FILES_H

#include <stddef.h>

#include <cstdio>
#include <string>

// Shapes that would show a parse slower than linear.
enum class FileShape {
  ManyValuesInOneKey,
  ManySiblingKeys,
  OneValueOverManyLines,
  EverDeeperKeys,
  OneKeyInManySections,
  PackageKeyInManySections,  // one key's sections over and over, as merged exports have
  Mixed,                     // keys of a few values each, strings, dwords and continued hex
  KeyDeletedAndMadeAnew,     // [-KEY] then [KEY] with a value, over and over
};

// A version 5.00 text (CR LF) of about bytes bytes.
inline std::string GeneratedRegistry(FileShape shape, size_t bytes) {
  std::string text = "Windows Registry Editor Version 5.00\r\n\r\n";
  char line[320];
  std::string deep = "HKEY_LOCAL_MACHINE\\SOFTWARE";
  if (shape == FileShape::ManyValuesInOneKey) text += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\One]\r\n";
  if (shape == FileShape::OneValueOverManyLines) {
    text += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\One]\r\n\"Bin\"=hex:00,\\\r\n";
  }
  for (size_t i = 0; text.size() < bytes; ++i) {
    switch (shape) {
      case FileShape::ManyValuesInOneKey:
        std::snprintf(line, sizeof line, "\"Value%zu\"=\"data %zu\"\r\n", i, i);
        break;
      case FileShape::ManySiblingKeys:
        std::snprintf(line, sizeof line,
                      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Key%zu]\r\n\"V\"=\"x\"\r\n", i);
        break;
      case FileShape::OneValueOverManyLines:
        std::snprintf(line, sizeof line, "  %02zx,01,02,03,04,05,06,07,08,09,0a,0b,\\\r\n",
                      i % 256);
        break;
      case FileShape::EverDeeperKeys:
        deep += "\\k";
        text += "[" + deep + "]\r\n";
        line[0] = '\0';
        break;
      case FileShape::OneKeyInManySections:
        std::snprintf(line, sizeof line,
                      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Same]\r\n\"V%zu\"=dword:%08zx\r\n", i % 1000,
                      i);
        break;
      case FileShape::PackageKeyInManySections:
        std::snprintf(line, sizeof line,
                      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Uninstall\\marlith]\r\n"
                      "\"UninstallString\"=\"C:\\\\Apps\\\\marlun.exe %zu\"\r\n\r\n",
                      i);
        break;
      case FileShape::KeyDeletedAndMadeAnew:
        std::snprintf(line, sizeof line,
                      "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Again]\r\n"
                      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Again]\r\n\"V\"=dword:%08zx\r\n",
                      i);
        break;
      case FileShape::Mixed:
        std::snprintf(line, sizeof line,
                      "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor%zu\\Product%zu]\r\n"
                      "\"DisplayName\"=\"Product %zu\"\r\n\"Version\"=dword:%08zx\r\n"
                      "\"Data\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,\\\r\n"
                      "  0f,10,11,12,13\r\n",
                      i / 16, i % 16, i, i);
        break;
    }
    text += line;
  }
  if (shape == FileShape::OneValueOverManyLines) text += "  ff\r\n";
  return text;
}

// The export file (CR LF) grown to about bytes bytes by another vendor's keys
// ahead of its first section, so that every lookup of its own keys passes them all.
inline std::string PaddedRegistry(const std::string& file, size_t bytes) {
  const size_t firstSection = file.find('[');
  const size_t head = firstSection == std::string::npos ? file.size() : firstSection;
  std::string text = file.substr(0, head);
  const std::string value = "\"Setting\"=\"" + std::string(64, 'v') + "\"\r\n\r\n";
  char key[96];
  for (unsigned i = 0; text.size() + file.size() - head < bytes; ++i) {
    std::snprintf(key, sizeof key, "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Filler\\Key%08u]\r\n", i);
    text += key;
    text += value;
  }
  return text + file.substr(head);
}

#endif
