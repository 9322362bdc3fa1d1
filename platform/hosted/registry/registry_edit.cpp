// Cuts byte ranges out of registry.reg and writes the few lines a deletion
// may need, in the file's own encoding and line ends.
#include "registry/registry_edit.h"

#include <algorithm>
#include <vector>

#include "registry/registry_names.h"

namespace {

// One line of text (UTF-8) encoded as the file writes lines.
std::string EncodedLine(const RegistryDocument& doc, const std::string& text) {
  const std::string line = text + (doc.crlf ? "\r\n" : "\n");
  if (doc.encoding != RegistryEncoding::Utf16) return line;
  std::string bytes;
  AppendUtf8AsUtf16Bytes(&bytes, line);
  return bytes;
}

// "HKEY_LOCAL_MACHINE\Sub\Key" as the model spells it.
std::string FullKeyPath(const RegistryModel& model, uint32_t key) {
  std::vector<uint32_t> chain;
  for (uint32_t at = key; at != RegistryModel::kNone; at = model.Parent(at)) chain.push_back(at);
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!path.empty()) path += '\\';
    path += model.KeyName(*it);
  }
  return path;
}

bool EndsWithLineFeed(const RegistryDocument& doc) {
  const std::string& b = doc.bytes;
  if (doc.encoding == RegistryEncoding::Utf16) {
    return b.size() >= 4 && b[b.size() - 2] == '\n' && b[b.size() - 1] == '\0';
  }
  return !b.empty() && b.back() == '\n';
}

// The old bytes without the ranges; replacement stands where the first range
// was, and appended goes at the end.
std::string Rewrite(const RegistryDocument& doc, std::vector<ByteRange> ranges,
                    const std::string& replacement, const std::string& appended) {
  std::sort(ranges.begin(), ranges.end(),
            [](const ByteRange& a, const ByteRange& b) { return a.begin < b.begin; });
  std::string text;
  text.reserve(doc.bytes.size() + replacement.size() + appended.size());
  size_t copied = 0;
  for (const ByteRange& range : ranges) {
    if (range.begin > copied) text.append(doc.bytes, copied, range.begin - copied);
    if (&range == &ranges.front()) text += replacement;
    copied = std::max(copied, range.end);
  }
  text.append(doc.bytes, copied, std::string::npos);
  text += appended;
  return text;
}

}  // namespace

std::string TextWithoutValue(const RegistryDocument& doc, uint32_t value) {
  return Rewrite(doc, doc.model.ValueLines(value), std::string(), std::string());
}

std::string TextWithoutKey(const RegistryDocument& doc, uint32_t key) {
  const RegistryModel& model = doc.model;
  const std::vector<ByteRange> sections = model.KeySections(key);
  std::string replacement;
  std::string appended;
  const uint32_t parent = model.Parent(key);
  if (model.HeadersAtOrBelow(key) > model.OwnSections(key)) {
    if (!EndsWithLineFeed(doc)) appended = EncodedLine(doc, std::string());
    appended += EncodedLine(doc, "[-" + FullKeyPath(model, key) + "]");
  } else if (!model.IsRoot(parent) && model.HeadersAtOrBelow(parent) == model.OwnSections(key)) {
    replacement = EncodedLine(doc, "[" + FullKeyPath(model, parent) + "]");
  }
  if (sections.empty()) return Rewrite(doc, {ByteRange{0, 0}}, replacement, appended);
  return Rewrite(doc, sections, replacement, appended);
}
