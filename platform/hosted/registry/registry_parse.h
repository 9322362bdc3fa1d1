// Reads registry.reg, a registry-editor export file, into the registry model.
#ifndef MARLUN_HOSTED_REGISTRY_PARSE_H
#define MARLUN_HOSTED_REGISTRY_PARSE_H

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "registry/registry_model.h"

// How the file is written; a rewrite keeps it.
enum class RegistryEncoding {
  Ansi,         // REGEDIT4
  Utf8,         // version 5.00 without a byte-order mark
  Utf8WithBom,  // version 5.00 after EF BB BF
  Utf16,        // version 5.00 in UTF-16LE after FF FE
};

struct RegistryDocument {
  std::string bytes;  // registry.reg as read
  RegistryEncoding encoding = RegistryEncoding::Utf8;
  bool crlf = true;  // the header line ends in CR LF
  RegistryModel model;
};

struct RegistryParseError {
  size_t line = 0;  // counted from 1
  const char* reason = "";
  bool outOfMemory = false;  // the parse could not get the memory it needed
};

// Parses the file's bytes into *doc, which takes them; no bytes at all are an
// empty registry. False, with the first faulty line, when the bytes are not an
// export file.
bool ParseRegistry(std::string bytes, RegistryDocument* doc, RegistryParseError* error);

// The data of a value as the ANSI calls hand it out: strings (REG_SZ,
// REG_EXPAND_SZ, REG_MULTI_SZ) as UTF-8 with their terminators, REG_DWORD as
// four little-endian bytes, anything else as written.
void ReadValueData(const RegistryDocument& doc, uint32_t value, uint32_t* type, std::string* data);

#endif
