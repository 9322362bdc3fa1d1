// The grammar of export files, applied line by line as an import applies them:
// sections name keys (creating those above), "[-KEY]" deletes a key and its
// subtree, value lines set or delete values of the current section's key.
#include "registry/registry_parse.h"

#include <string.h>

#include "core/ascii.h"
#include "core/binary_text.h"
#include "registry/registry_memory.h"
#include "registry/registry_names.h"

namespace {

const char kVersion5Header[] = "Windows Registry Editor Version 5.00";
const char kRegedit4Header[] = "REGEDIT4";

// One line of the file in code units: content [begin, end) without CR LF.
struct LineSpan {
  size_t begin;
  size_t end;
  size_t next;
  bool endsInLineFeed;
  bool crlf;
};

// A value line as parsed, in the file's own code units.
template <typename Unit>
struct ParsedValue {
  bool deletion = false;
  std::basic_string<Unit> name;
  uint32_t type = kRegNone;
  bool quoted = false;
  std::basic_string<Unit> text;  // the string of a quoted value, when keepData
  bool keepData = true;          // false where only the form is checked (the whole file's parse)
  std::string bytes;             // the data of dword: and hex values, when keepData
  size_t next = 0;               // the first unit after the value's lines
  size_t lines = 1;
};

template <typename Unit>
bool IsBlank(Unit c) {
  return c == ' ' || c == '\t';
}

template <typename Unit>
int HexDigit(Unit c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

template <typename Unit>
void AppendUnitsAsUtf8(std::string* out, const Unit* units, size_t count) {
  if constexpr (sizeof(Unit) == 1) {
    out->append(reinterpret_cast<const char*>(units), count);
  } else {
    AppendUtf16AsUtf8(out, units, count);
  }
}

template <typename Unit>
class Parser {
 public:
  Parser(const Unit* units, size_t count, size_t byteBase)
      : u_(units), count_(count), base_(byteBase) {}

  // Parses the whole file into model; *regedit4 tells which header it has.
  bool ParseFile(RegistryModel* model, bool* regedit4, bool* crlf, RegistryParseError* error);

  // Parses the value whose first line starts at unit at; null or the reason.
  const char* ParseValueLine(size_t at, ParsedValue<Unit>* value) const {
    const LineSpan line = LineAt(at);
    return ParseValue(line, SkipBlanks(line.begin, line.end), value);
  }

 private:
  size_t Byte(size_t unit) const { return base_ + unit * sizeof(Unit); }

  LineSpan LineAt(size_t at) const {
    size_t end = count_;
    if constexpr (sizeof(Unit) == 1) {
      const void* found = memchr(u_ + at, '\n', count_ - at);
      if (found != nullptr) end = static_cast<size_t>(static_cast<const Unit*>(found) - u_);
    } else {
      for (end = at; end < count_ && u_[end] != '\n';) ++end;
    }
    LineSpan line{at, end, end < count_ ? end + 1 : count_, end < count_, false};
    if (end > at && u_[end - 1] == '\r') {
      line.end = end - 1;
      line.crlf = true;
    }
    return line;
  }

  // Counts the lines that open with '[' and those that open with '"' or '@'.
  void CountLines(size_t* headers, size_t* values) const {
    for (size_t at = 0; at < count_;) {
      const LineSpan line = LineAt(at);
      const size_t first = SkipBlanks(line.begin, line.end);
      if (first < line.end && u_[first] == '[') ++*headers;
      if (first < line.end && (u_[first] == '"' || u_[first] == '@')) ++*values;
      at = line.next;
    }
  }

  size_t SkipBlanks(size_t at, size_t end) const {
    while (at < end && IsBlank(u_[at])) ++at;
    return at;
  }

  size_t TrimBlanks(size_t begin, size_t end) const {
    while (end > begin && IsBlank(u_[end - 1])) --end;
    return end;
  }

  bool Matches(size_t at, size_t end, const char* text, bool ignoreCase) const {
    for (; *text != '\0'; ++text, ++at) {
      if (at >= end) return false;
      const Unit c = u_[at];
      const Unit t = static_cast<Unit>(static_cast<unsigned char>(*text));
      if (ignoreCase ? AsciiUpper(c) != AsciiUpper(t) : c != t) return false;
    }
    return true;
  }

  // Matches a whole range against text.
  bool Equals(size_t begin, size_t end, const char* text, bool ignoreCase) const {
    return end - begin == strlen(text) && Matches(begin, end, text, ignoreCase);
  }

  const char* ParseHeader(const LineSpan& line, size_t at, RegistryModel* model, uint32_t* current);
  size_t ParseQuoted(size_t at, size_t end, std::basic_string<Unit>* out) const;
  size_t ParseHexNumber(size_t at, size_t end, uint32_t* number) const;
  const char* ParseValue(const LineSpan& line, size_t at, ParsedValue<Unit>* value) const;
  const char* ParseData(const LineSpan& line, size_t at, ParsedValue<Unit>* value) const;
  const char* ParseDword(size_t at, size_t end, ParsedValue<Unit>* value) const;
  const char* ParseHexData(const LineSpan& line, size_t at, ParsedValue<Unit>* value) const;
  const char* ParseHexList(LineSpan line, size_t at, ParsedValue<Unit>* value) const;

  // The name as UTF-8 in name_; false when there is no room for it.
  bool KeepNameAsUtf8(const Unit* units, size_t count) {
    name_.clear();
    if (!RoomForMore(&name_, count * 3)) {
      outOfMemory_ = true;
      return false;
    }
    AppendUnitsAsUtf8(&name_, units, count);
    return true;
  }

  static bool OutOfMemory(RegistryParseError* error) {
    *error = RegistryParseError{0, "not enough memory to parse the file", true};
    return false;
  }

  static constexpr size_t kFailed = static_cast<size_t>(-1);

  mutable bool outOfMemory_ = false;  // a step could not get the memory it needed
  const Unit* u_;
  size_t count_;
  size_t base_;
  std::string name_;  // scratch: a name converted to UTF-8
};

template <typename Unit>
bool Parser<Unit>::ParseFile(RegistryModel* model, bool* regedit4, bool* crlf,
                             RegistryParseError* error) {
  const LineSpan header = LineAt(0);
  const size_t headerEnd = TrimBlanks(header.begin, header.end);
  *regedit4 = Equals(header.begin, headerEnd, kRegedit4Header, false);
  if (!*regedit4 && !Equals(header.begin, headerEnd, kVersion5Header, false)) {
    *error = RegistryParseError{1, "the first line is not a registry-editor header"};
    return false;
  }
  *crlf = header.crlf;
  size_t headers = 0;
  size_t values = 0;
  CountLines(&headers, &values);
  model->Reserve(headers, values);
  if (model->OutOfMemory()) return OutOfMemory(error);

  ParsedValue<Unit> value;
  value.keepData = false;  // a value's data is read again when asked for
  uint32_t current = RegistryModel::kNone;
  size_t lineNumber = 1;
  for (size_t at = header.next; at < count_;) {
    const LineSpan line = LineAt(at);
    ++lineNumber;
    const size_t first = SkipBlanks(line.begin, line.end);
    const char* reason = nullptr;
    at = line.next;
    if (first == line.end || u_[first] == ';') continue;
    if (u_[first] == '[') {
      model->EndSection(Byte(line.begin));
      reason = ParseHeader(line, first, model, &current);
    } else if (u_[first] != '@' && u_[first] != '"') {
      reason = "a line that is neither a section, a value nor a comment";
    } else if (current == RegistryModel::kNone) {
      reason = "a value outside any key's section";
    } else {
      reason = ParseValue(line, first, &value);
    }
    if (outOfMemory_ || model->OutOfMemory()) return OutOfMemory(error);
    if (reason != nullptr) {
      *error = RegistryParseError{lineNumber, reason};
      return false;
    }
    if (u_[first] == '[') continue;
    if (!KeepNameAsUtf8(value.name.data(), value.name.size())) return OutOfMemory(error);
    if (value.deletion) {
      model->DeleteValue(current, name_);
    } else {
      model->SetValue(current, name_, value.type, ByteRange{Byte(line.begin), Byte(value.next)});
    }
    lineNumber += value.lines - 1;
    at = value.next;
  }
  model->EndSection(Byte(count_));
  if (model->OutOfMemory()) return OutOfMemory(error);
  return true;
}

template <typename Unit>
const char* Parser<Unit>::ParseHeader(const LineSpan& line, size_t at, RegistryModel* model,
                                      uint32_t* current) {
  const size_t end = TrimBlanks(at, line.end);
  if (end - at < 2 || u_[end - 1] != ']') return "a section header without its closing ']'";
  const size_t close = end - 1;
  size_t p = at + 1;
  const bool deletion = p < close && u_[p] == '-';
  if (deletion) ++p;

  size_t nameEnd = p;
  while (nameEnd < close && u_[nameEnd] != '\\') ++nameEnd;
  uint32_t key = RegistryModel::kNone;
  for (uint32_t root = 0; root < kRootCount; ++root) {
    if (Equals(p, nameEnd, RegistryRootName(root), true)) key = root;
  }
  if (key == RegistryModel::kNone) return "a key path that does not start with a root's full name";
  if (deletion && nameEnd == close) return "a deletion of a whole root";

  *current = RegistryModel::kNone;
  while (nameEnd < close) {
    p = nameEnd + 1;
    nameEnd = p;
    while (nameEnd < close && u_[nameEnd] != '\\') ++nameEnd;
    if (nameEnd == p) return "an empty key name in a section header";
    if (!KeepNameAsUtf8(u_ + p, nameEnd - p)) return "";
    if (deletion) {
      if (key != RegistryModel::kNone) key = model->FindSubkey(key, name_);
    } else {
      key = model->EnsureSubkey(key, name_);
    }
  }
  if (deletion) {
    if (key != RegistryModel::kNone) model->DeleteKeyTree(key);
  } else {
    model->BeginSection(key, Byte(line.begin));
    *current = key;
  }
  return nullptr;
}

// Reads a quoted text with its \\ and \" escapes into *out (only checked
// when out is null); the unit after the closing quote, or kFailed.
template <typename Unit>
size_t Parser<Unit>::ParseQuoted(size_t at, size_t end, std::basic_string<Unit>* out) const {
  if (out != nullptr) out->clear();
  size_t run = ++at;  // the start of the units not yet copied
  for (; at < end; ++at) {
    const Unit c = u_[at];
    if (c != '"' && c != '\\') continue;
    if (out != nullptr && !RoomForMore(out, at - run)) {
      outOfMemory_ = true;
      return kFailed;
    }
    if (out != nullptr) out->append(u_ + run, at - run);
    if (c == '"') return at + 1;
    if (at + 1 >= end || (u_[at + 1] != '\\' && u_[at + 1] != '"')) return kFailed;
    run = ++at;
  }
  return kFailed;
}

// Reads one to eight hex digits at at into *number; the unit after them, or
// kFailed when there are none or more than eight.
template <typename Unit>
size_t Parser<Unit>::ParseHexNumber(size_t at, size_t end, uint32_t* number) const {
  *number = 0;
  const size_t first = at;
  for (; at < end && HexDigit(u_[at]) >= 0; ++at) {
    *number = (*number << 4) | static_cast<uint32_t>(HexDigit(u_[at]));
  }
  return at == first || at - first > 8 ? kFailed : at;
}

// A value line: its name ("@" for the default value), '=' and its data.
template <typename Unit>
const char* Parser<Unit>::ParseValue(const LineSpan& line, size_t at,
                                     ParsedValue<Unit>* value) const {
  const size_t end = line.end;
  value->deletion = false;
  value->quoted = false;
  value->name.clear();
  value->text.clear();
  value->bytes.clear();
  value->next = line.next;
  value->lines = 1;
  if (u_[at] == '@') {
    ++at;
  } else {
    at = ParseQuoted(at, end, &value->name);
    if (at == kFailed) return "a value name that is not a closed quoted text";
  }
  at = SkipBlanks(at, end);
  if (at == end || u_[at] != '=') return "a value name without '='";
  at = SkipBlanks(at + 1, end);
  if (at == end) return "a value without data";
  return ParseData(line, at, value);
}

// The data after '=': a deletion, a quoted string, dword: or hex.
template <typename Unit>
const char* Parser<Unit>::ParseData(const LineSpan& line, size_t at,
                                    ParsedValue<Unit>* value) const {
  const size_t end = line.end;
  if (u_[at] == '-') {
    if (SkipBlanks(at + 1, end) != end) return "text after a value deletion";
    value->deletion = true;
    return nullptr;
  }
  if (u_[at] == '"') {
    at = ParseQuoted(at, end, value->keepData ? &value->text : nullptr);
    if (at == kFailed) return "a string that is not closed or has a bad escape";
    if (SkipBlanks(at, end) != end) return "text after a string";
    value->type = kRegSz;
    value->quoted = true;
    return nullptr;
  }
  if (Matches(at, end, "dword:", true)) return ParseDword(at + 6, end, value);
  if (Matches(at, end, "hex", true)) return ParseHexData(line, at + 3, value);
  return "value data of no known form";
}

// The digits of a dword: value, kept as four little-endian bytes.
template <typename Unit>
const char* Parser<Unit>::ParseDword(size_t at, size_t end, ParsedValue<Unit>* value) const {
  uint32_t number = 0;
  at = ParseHexNumber(at, end, &number);
  if (at == kFailed) return "a dword that is not one to eight hex digits";
  if (SkipBlanks(at, end) != end) return "text after a dword";
  for (int shift = 0; value->keepData && shift < 32; shift += 8) {
    value->bytes.push_back(static_cast<char>((number >> shift) & 0xFF));
  }
  value->type = kRegDword;
  return nullptr;
}

// What follows "hex": an optional "(type)", ':' and the byte list.
template <typename Unit>
const char* Parser<Unit>::ParseHexData(const LineSpan& line, size_t at,
                                       ParsedValue<Unit>* value) const {
  const size_t end = line.end;
  value->type = kRegBinary;
  if (at < end && u_[at] == '(') {
    at = ParseHexNumber(at + 1, end, &value->type);
    if (at == kFailed || at >= end || u_[at] != ')') {
      return "a hex type that is not one to eight hex digits in parentheses";
    }
    ++at;
  }
  if (at >= end || u_[at] != ':') return "hex data without ':'";
  return ParseHexList(line, at + 1, value);
}

// Bytes of one or two hex digits separated by commas; a backslash ending a
// line after a comma (or right after the colon) continues the list on the
// next line.
template <typename Unit>
const char* Parser<Unit>::ParseHexList(LineSpan line, size_t at, ParsedValue<Unit>* value) const {
  bool atStart = true;
  bool afterComma = false;
  for (;;) {
    at = SkipBlanks(at, line.end);
    if (at == line.end) {
      if (afterComma) return "a byte list that ends with a comma";
      break;
    }
    if (u_[at] == '\\' && SkipBlanks(at + 1, line.end) == line.end) {
      if (!atStart && !afterComma) return "a continuation that does not follow a comma";
      if (!line.endsInLineFeed) return "a continuation on the last line";
      line = LineAt(line.next);
      ++value->lines;
      at = line.begin;
      continue;
    }
    const int high = HexDigit(u_[at]);
    if (high < 0) return "a byte list with something other than hex bytes";
    int byte = high;
    ++at;
    if (at < line.end && HexDigit(u_[at]) >= 0) byte = (byte << 4) | HexDigit(u_[at++]);
    if (value->keepData) value->bytes.push_back(static_cast<char>(byte));
    atStart = false;
    afterComma = false;
    at = SkipBlanks(at, line.end);
    if (at == line.end) break;
    if (u_[at] != ',') return "hex bytes not separated by commas";
    ++at;
    afterComma = true;
  }
  value->next = line.next;
  return nullptr;
}

std::u16string Utf16Units(const std::string& bytes, size_t begin, size_t end) {
  std::u16string units((end - begin) / 2, u'\0');
  const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes.data()) + begin;
  for (size_t i = 0; i < units.size(); ++i) units[i] = ReadLittleEndian16(b + 2 * i);
  return units;
}

bool StartsWith(const std::string& bytes, const char* prefix) {
  return bytes.compare(0, strlen(prefix), prefix) == 0;
}

template <typename Unit>
void ConvertValue(const ParsedValue<Unit>& parsed, bool utf16Strings, std::string* data) {
  data->clear();
  if (parsed.quoted) {
    AppendUnitsAsUtf8(data, parsed.text.data(), parsed.text.size());
    data->push_back('\0');
    return;
  }
  const bool isString =
      parsed.type == kRegSz || parsed.type == kRegExpandSz || parsed.type == kRegMultiSz;
  if (!isString || !utf16Strings) {
    *data = parsed.bytes;
    return;
  }
  const std::u16string units = Utf16Units(parsed.bytes, 0, parsed.bytes.size() & ~size_t{1});
  AppendUtf16AsUtf8(data, units.data(), units.size());
  if (parsed.bytes.size() % 2 != 0) data->push_back(parsed.bytes.back());
}

}  // namespace

bool ParseRegistry(std::string bytes, RegistryDocument* doc, RegistryParseError* error) {
  doc->bytes = std::move(bytes);
  doc->model = RegistryModel();
  doc->crlf = true;
  doc->encoding = RegistryEncoding::Utf8;
  const std::string& b = doc->bytes;
  if (b.empty()) return true;

  bool regedit4 = false;
  bool parsed = false;
  if (StartsWith(b, "\xFF\xFE")) {
    doc->encoding = RegistryEncoding::Utf16;
    if (b.size() % 2 != 0) {
      *error = RegistryParseError{1, "a UTF-16 file of an odd number of bytes"};
      return false;
    }
    if (!AllocatorCanGive(b.size())) {
      *error = RegistryParseError{0, "not enough memory to parse the file", true};
      return false;
    }
    const std::u16string units = Utf16Units(b, 2, b.size());
    parsed = Parser<char16_t>(units.data(), units.size(), 2)
                 .ParseFile(&doc->model, &regedit4, &doc->crlf, error);
  } else {
    const size_t bom = StartsWith(b, "\xEF\xBB\xBF") ? 3 : 0;
    doc->encoding = bom != 0 ? RegistryEncoding::Utf8WithBom : RegistryEncoding::Utf8;
    const unsigned char* units = reinterpret_cast<const unsigned char*>(b.data()) + bom;
    parsed = Parser<unsigned char>(units, b.size() - bom, bom)
                 .ParseFile(&doc->model, &regedit4, &doc->crlf, error);
    if (parsed && regedit4 && bom == 0) doc->encoding = RegistryEncoding::Ansi;
  }
  if (parsed && regedit4 && doc->encoding != RegistryEncoding::Ansi) {
    *error = RegistryParseError{1, "a REGEDIT4 file after a byte-order mark"};
    return false;
  }
  return parsed;
}

void ReadValueData(const RegistryDocument& doc, uint32_t value, uint32_t* type, std::string* data) {
  const ByteRange lines = doc.model.LastValueLines(value);
  *type = doc.model.ValueType(value);
  // Version 5.00 writes hex strings in UTF-16LE, whatever the file's encoding.
  const bool utf16Strings = doc.encoding != RegistryEncoding::Ansi;
  if (doc.encoding == RegistryEncoding::Utf16) {
    const std::u16string units = Utf16Units(doc.bytes, lines.begin, lines.end);
    ParsedValue<char16_t> parsed;
    Parser<char16_t>(units.data(), units.size(), lines.begin).ParseValueLine(0, &parsed);
    ConvertValue(parsed, utf16Strings, data);
  } else {
    const unsigned char* units = reinterpret_cast<const unsigned char*>(doc.bytes.data());
    ParsedValue<unsigned char> parsed;
    Parser<unsigned char>(units + lines.begin, lines.end - lines.begin, lines.begin)
        .ParseValueLine(0, &parsed);
    ConvertValue(parsed, utf16Strings, data);
  }
}
