// Reads the .res layout: DataSize, HeaderSize, TYPE and NAME (0xFFFF and an
// ordinal, or a UTF-16 string), DWORD padding, DataVersion, MemoryFlags,
// LanguageId, Version, Characteristics; the data follows the header.
#include "modules/resource_file.h"

#include <ctype.h>
#include <stdint.h>

#include <string>

#include "core/ascii.h"
#include "core/binary_text.h"

namespace {

constexpr size_t kFixedTail = 16;  // DataVersion through Characteristics

struct Entry {
  size_t dataOffset;
  size_t dataSize;
  size_t nextOffset;
  bool typeIsOrdinal;
  WORD typeOrdinal;
  bool nameIsOrdinal;
  WORD nameOrdinal;
  std::string name;
  WORD language;
};

// Reads an ordinal or a name field from [*pos, end); false when it runs past end.
bool ReadField(const unsigned char* file, size_t* pos, size_t end, bool* isOrdinal, WORD* ordinal,
               std::string* name) {
  if (end - *pos < 2) return false;
  if (ReadLittleEndian16(file + *pos) == 0xFFFF) {
    if (end - *pos < 4) return false;
    *isOrdinal = true;
    *ordinal = ReadLittleEndian16(file + *pos + 2);
    *pos += 4;
    return true;
  }
  *isOrdinal = false;
  for (;;) {
    if (end - *pos < 2) return false;
    const WORD unit = ReadLittleEndian16(file + *pos);
    *pos += 2;
    if (unit == 0) return true;
    if (name != nullptr) name->push_back(AsciiUpper(NarrowUtf16Unit(unit)));
  }
}

bool ReadEntry(const unsigned char* file, size_t fileSize, size_t offset, Entry* entry) {
  if (fileSize - offset < 8) return false;
  const DWORD dataSize = ReadLittleEndian32(file + offset);
  const DWORD headerSize = ReadLittleEndian32(file + offset + 4);
  if (headerSize < 8 + kFixedTail || headerSize > fileSize - offset) return false;
  if (dataSize > fileSize - offset - headerSize) return false;
  const size_t headerEnd = offset + headerSize;
  size_t pos = offset + 8;
  if (!ReadField(file, &pos, headerEnd, &entry->typeIsOrdinal, &entry->typeOrdinal, nullptr) ||
      !ReadField(file, &pos, headerEnd, &entry->nameIsOrdinal, &entry->nameOrdinal, &entry->name)) {
    return false;
  }
  pos = (pos + 3) & ~static_cast<size_t>(3);
  if (pos + kFixedTail > headerEnd) return false;
  entry->language = ReadLittleEndian16(file + pos + 6);
  entry->dataOffset = headerEnd;
  entry->dataSize = dataSize;
  const size_t dataEnd = headerEnd + dataSize;
  entry->nextOffset = (dataEnd + 3) & ~static_cast<size_t>(3);
  return true;
}

bool NameMatches(const Entry& entry, LPCSTR name) {
  const uintptr_t value = reinterpret_cast<uintptr_t>(name);
  if (value <= 0xFFFF) return entry.nameIsOrdinal && entry.nameOrdinal == value;
  if (name[0] == '#') {
    unsigned long ordinal = 0;
    for (const char* p = name + 1; *p != '\0'; ++p) {
      if (!isdigit(static_cast<unsigned char>(*p)) || ordinal > 0xFFFF) return false;
      ordinal = ordinal * 10 + static_cast<unsigned long>(*p - '0');
    }
    return entry.nameIsOrdinal && entry.nameOrdinal == ordinal;
  }
  if (entry.nameIsOrdinal) return false;
  std::string wanted;
  for (const char* p = name; *p != '\0'; ++p) {
    wanted.push_back(AsciiUpper(*p));
  }
  return entry.name == wanted;
}

}  // namespace

bool FindResourceData(const unsigned char* file, size_t fileSize, WORD type, LPCSTR name,
                      ResourceData* result) {
  if (file == nullptr || name == nullptr || result == nullptr) return false;
  bool found = false;
  for (size_t offset = 0; offset < fileSize;) {
    Entry entry;
    if (!ReadEntry(file, fileSize, offset, &entry)) break;
    const bool typeMatches = entry.typeIsOrdinal && entry.typeOrdinal == type;
    if (typeMatches && NameMatches(entry, name) && (!found || entry.language == 1033)) {
      *result = ResourceData{file + entry.dataOffset, entry.dataSize, entry.language};
      found = true;
    }
    if (entry.nextOffset <= offset) break;
    offset = entry.nextOffset;
  }
  return found;
}
