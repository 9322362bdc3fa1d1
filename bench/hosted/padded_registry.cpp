// The padded registry: one filler key with one value per 100 bytes or so.
#include "padded_registry.h"

#include <cstdio>

#include "machine_folder.h"

std::string RegistryOfSize(size_t bytes) {
  const std::string standard = StandardRegistryText();
  const std::string header = "Windows Registry Editor Version 5.00\r\n\r\n";
  std::string text = header;
  const std::string value = "\"Setting\"=\"" + std::string(64, 'v') + "\"\r\n\r\n";
  char key[96];
  for (unsigned i = 0; text.size() + standard.size() < bytes; ++i) {
    snprintf(key, sizeof key, "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Filler\\Key%08u]\r\n", i);
    text += key;
    text += value;
  }
  return text + standard.substr(header.size());
}
