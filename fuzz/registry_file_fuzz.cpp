// Fuzzes the registry-file parser and the rewrite after a deletion: no crash
// on any bytes; for a file that parses, deleting one value or one key gives a
// file that parses to the same registry less that entry, with every byte
// outside the deleted entry's lines kept (a key's comment and blank lines
// among them), whatever line ends the file mixes.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "registry/registry_edit.h"
#include "registry/registry_names.h"
#include "registry/registry_parse.h"

namespace {

// Key paths and value names that the file's lines mention, found by a plain
// scan: the probes with which two parses are compared through the model.
struct Probes {
  std::vector<std::vector<std::string>> keys;      // root's full name, then subkeys
  std::map<size_t, std::set<std::string>> values;  // by index into keys
};

std::string AsUtf8(const std::string& bytes) {
  if (bytes.size() < 2 || bytes[0] != '\xFF' || bytes[1] != '\xFE') return bytes;
  std::u16string units;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
    units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                   static_cast<unsigned char>(bytes[i + 1]) << 8);
  }
  std::string text;
  AppendUtf16AsUtf8(&text, units.data(), units.size());
  return text;
}

std::vector<std::string> SplitKeyPath(const std::string& path) {
  std::vector<std::string> names;
  size_t start = 0;
  for (;;) {
    const size_t end = path.find('\\', start);
    names.push_back(path.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) return names;
    start = end + 1;
  }
}

Probes FindProbes(const std::string& bytes) {
  Probes probes;
  const std::string text = AsUtf8(bytes);
  size_t current = static_cast<size_t>(-1);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') {
      const size_t close = line.rfind(']');
      if (close == std::string::npos) continue;
      const size_t open = line.size() > 1 && line[1] == '-' ? 2 : 1;
      if (close < open) continue;
      current = probes.keys.size();
      probes.keys.push_back(SplitKeyPath(line.substr(open, close - open)));
    } else if (current != static_cast<size_t>(-1) && !line.empty() && line[0] == '@') {
      probes.values[current].insert("");
    } else if (current != static_cast<size_t>(-1) && !line.empty() && line[0] == '"') {
      std::string name;
      for (size_t i = 1; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        name += line[i];
      }
      probes.values[current].insert(name);
    }
  }
  return probes;
}

uint32_t FindKey(const RegistryModel& model, const std::vector<std::string>& path) {
  uint32_t key = RegistryModel::kNone;
  for (uint32_t root = 0; root < kRootCount; ++root) {
    if (SameRegistryName(path[0], RegistryRootName(root))) key = root;
  }
  for (size_t i = 1; i < path.size() && key != RegistryModel::kNone; ++i) {
    key = model.FindSubkey(key, path[i]);
  }
  return key;
}

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char c : bytes) {
    text += digits[c >> 4];
    text += digits[c & 15];
  }
  return text;
}

// What the model answers for every probe; the key and value given are
// answered as absent.
std::string Answers(const RegistryDocument& doc, const Probes& probes, uint32_t goneKey,
                    uint32_t goneValue) {
  std::string answers;
  for (size_t i = 0; i < probes.keys.size(); ++i) {
    uint32_t key = FindKey(doc.model, probes.keys[i]);
    if (key == goneKey) key = RegistryModel::kNone;
    answers += key == RegistryModel::kNone ? "-\n" : "+\n";
    const auto values = probes.values.find(i);
    if (key == RegistryModel::kNone || values == probes.values.end()) continue;
    for (const std::string& name : values->second) {
      const uint32_t value = doc.model.FindValue(key, name);
      if (value == RegistryModel::kNone || value == goneValue) {
        answers += " -\n";
        continue;
      }
      uint32_t type = 0;
      std::string data;
      ReadValueData(doc, value, &type, &data);
      answers += " " + std::to_string(type) + ":" + Hex(data) + "\n";
    }
  }
  return answers;
}

std::string WithoutRanges(const std::string& bytes, std::vector<ByteRange> ranges) {
  std::string text;
  size_t copied = 0;
  std::sort(ranges.begin(), ranges.end(),
            [](const ByteRange& a, const ByteRange& b) { return a.begin < b.begin; });
  for (const ByteRange& range : ranges) {
    if (range.begin > copied) text.append(bytes, copied, range.begin - copied);
    if (range.end > copied) copied = range.end;
  }
  return text + bytes.substr(copied);
}

// The lines of the key's sections that a deletion names: all but comment and
// blank lines, which stay wherever they are.
std::vector<ByteRange> NamedLinesOf(const std::string& bytes,
                                    const std::vector<ByteRange>& sections) {
  const bool utf16 = bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE';
  const size_t unit = utf16 ? 2 : 1;
  std::vector<ByteRange> named;
  for (const ByteRange& section : sections) {
    size_t begin = section.begin;
    while (begin < section.end) {
      size_t end = begin;
      bool content = false;
      bool comment = false;
      bool decided = false;
      while (end < section.end) {
        const unsigned char c = static_cast<unsigned char>(bytes[end]);
        const bool ascii = !utf16 || bytes[end + 1] == '\0';
        end += unit;
        if (ascii && c == '\n') break;
        if (decided || (ascii && (c == ' ' || c == '\t' || c == '\r'))) continue;
        decided = true;
        comment = ascii && c == ';';
        content = !comment;
      }
      if (content) named.push_back(ByteRange{begin, end});
      begin = end;
    }
  }
  return named;
}

// Whether text is the kept bytes with at most an insertion where the first
// cut was and an addition at the end.
bool KeepsBytes(const std::string& text, const std::string& kept, size_t firstCut) {
  if (text.compare(0, firstCut, kept, 0, firstCut) != 0) return false;
  const std::string rest = kept.substr(firstCut);
  const size_t at = text.find(rest, firstCut);
  return at != std::string::npos && (rest.empty() || text.size() - at - rest.size() < 4096);
}

// A key's sections or a value's lines; an input this small never runs out
// of memory.
std::vector<ByteRange> Ranges(const RegistryModel& model, uint32_t entry, bool keySections) {
  std::vector<ByteRange> ranges;
  const bool listed =
      keySections ? model.KeySections(entry, &ranges) : model.ValueLines(entry, &ranges);
  if (!listed) std::abort();
  return ranges;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const uint32_t pick = input.ConsumeIntegral<uint16_t>();
  const std::string bytes = input.ConsumeRemainingBytesAsString();

  RegistryDocument doc;
  RegistryParseError error;
  if (!ParseRegistry(bytes, &doc, &error)) return 0;
  const Probes probes = FindProbes(bytes);
  if (probes.keys.empty()) return 0;

  // One probed key, and when it has probed values one of them, to delete.
  const size_t keyProbe = pick % probes.keys.size();
  const uint32_t key = FindKey(doc.model, probes.keys[keyProbe]);
  if (key == RegistryModel::kNone) return 0;
  uint32_t value = RegistryModel::kNone;
  const std::set<std::string>& names =
      probes.values.count(keyProbe) != 0 ? probes.values.at(keyProbe) : std::set<std::string>();
  if (!names.empty() && (pick & 0x8000) == 0) {
    auto name = names.begin();
    std::advance(name, (pick >> 8) % names.size());
    value = doc.model.FindValue(key, *name);
  }
  const bool deletesValue = value != RegistryModel::kNone;
  if (!deletesValue && (doc.model.IsRoot(key) || doc.model.HasSubkeys(key))) return 0;

  const std::string rewritten =
      deletesValue ? TextWithoutValue(doc, value) : TextWithoutKey(doc, key);
  RegistryDocument again;
  if (!ParseRegistry(rewritten, &again, &error)) std::abort();
  const std::string expected = Answers(doc, probes, deletesValue ? RegistryModel::kNone : key,
                                       deletesValue ? value : RegistryModel::kNone);
  if (Answers(again, probes, RegistryModel::kNone, RegistryModel::kNone) != expected) std::abort();
  // Untouched bytes: a value's lines are cut and nothing else changes; a key's
  // sections are cut, the rest kept in order (a header or "[-KEY]" may be added).
  if (deletesValue && rewritten != WithoutRanges(bytes, Ranges(doc.model, value, false))) {
    std::abort();
  }
  // The kept parse brought up to date after a value's deletion answers as a
  // fresh parse of the new file: same bytes, same values, same sections.
  if (deletesValue) {
    RegistryDocument followed = doc;
    RegistryEdit edit;
    if (!EditWithoutValue(doc, value, &edit) || !ApplyValueEdit(&followed, value, edit)) {
      std::abort();
    }
    if (followed.bytes != rewritten) std::abort();
    if (Answers(followed, probes, RegistryModel::kNone, RegistryModel::kNone) != expected) {
      std::abort();
    }
    for (const std::vector<std::string>& path : probes.keys) {
      const uint32_t before = FindKey(followed.model, path);
      const uint32_t after = FindKey(again.model, path);
      if ((before == RegistryModel::kNone) != (after == RegistryModel::kNone)) std::abort();
      if (before == RegistryModel::kNone) continue;
      const std::vector<ByteRange> a = Ranges(followed.model, before, true);
      const std::vector<ByteRange> b = Ranges(again.model, after, true);
      if (a.size() != b.size()) std::abort();
      for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].begin != b[i].begin || a[i].end != b[i].end) std::abort();
      }
    }
  }
  if (!deletesValue) {
    const std::vector<ByteRange> named = NamedLinesOf(bytes, Ranges(doc.model, key, true));
    size_t firstCut = bytes.size();
    for (const ByteRange& range : named) firstCut = std::min(firstCut, range.begin);
    if (!KeepsBytes(rewritten, WithoutRanges(bytes, named), firstCut)) std::abort();
  }
  return 0;
}
