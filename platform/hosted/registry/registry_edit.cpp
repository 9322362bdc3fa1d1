// Cuts whole lines out of registry.reg and writes the few lines a deletion
// may need, in the file's own encoding and line ends. Every edit leaves a file
// that parses: only lines that set or name the entry go, comment and blank
// lines stay, and an added line always starts on a line of its own.
#include "registry/registry_edit.h"

#include <string.h>

#include <algorithm>

#include "registry/registry_names.h"

namespace {

// The code unit of the file at byte at (UTF-16 little-endian, or one byte).
unsigned UnitAt(const RegistryDocument& doc, size_t at) {
  const unsigned char* b = reinterpret_cast<const unsigned char*>(doc.bytes.data());
  if (doc.encoding != RegistryEncoding::Utf16) return b[at];
  return b[at] | (b[at + 1] << 8);
}

size_t UnitSize(const RegistryDocument& doc) {
  return doc.encoding == RegistryEncoding::Utf16 ? 2 : 1;
}

// Text (UTF-8) encoded as the file writes it.
std::string Encoded(const RegistryDocument& doc, const std::string& text) {
  if (doc.encoding != RegistryEncoding::Utf16) return text;
  std::string bytes;
  AppendUtf8AsUtf16Bytes(&bytes, text);
  return bytes;
}

std::string LineEnd(const RegistryDocument& doc) { return doc.crlf ? "\r\n" : "\n"; }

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

// Whether the line [begin, end) (line end included) is blank or a comment.
bool IsCommentOrBlank(const RegistryDocument& doc, size_t begin, size_t end) {
  for (size_t at = begin; at < end; at += UnitSize(doc)) {
    const unsigned unit = UnitAt(doc, at);
    if (unit == ' ' || unit == '\t') continue;
    return unit == ';' || unit == '\r' || unit == '\n';
  }
  return true;
}

// The line starting at begin ends after its line feed, or at limit.
size_t LineEndAfter(const RegistryDocument& doc, size_t begin, size_t limit) {
  for (size_t at = begin; at < limit; at += UnitSize(doc)) {
    if (UnitAt(doc, at) == '\n') return at + UnitSize(doc);
  }
  return limit;
}

// Appends range to runs, joined to the last one when they touch.
void AddRemoved(std::vector<ByteRange>* runs, ByteRange range) {
  if (!runs->empty() && runs->back().end == range.begin) {
    runs->back().end = range.end;
  } else {
    runs->push_back(range);
  }
}

// The lines of the sections that are neither comments nor blank.
std::vector<ByteRange> NamedLines(const RegistryDocument& doc, std::vector<ByteRange> sections) {
  std::sort(sections.begin(), sections.end(),
            [](const ByteRange& a, const ByteRange& b) { return a.begin < b.begin; });
  std::vector<ByteRange> lines;
  for (const ByteRange& section : sections) {
    for (size_t begin = section.begin; begin < section.end;) {
      const size_t end = LineEndAfter(doc, begin, section.end);
      if (!IsCommentOrBlank(doc, begin, end)) AddRemoved(&lines, ByteRange{begin, end});
      begin = end;
    }
  }
  return lines;
}

// What the last unit of the new text is, without the appended lines.
unsigned LastUnit(const RegistryDocument& doc, const RegistryEdit& edit) {
  const std::vector<TextRun> runs = EditedRuns(doc, edit);
  for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
    if (run->size < UnitSize(doc)) continue;
    const unsigned char* last = reinterpret_cast<const unsigned char*>(run->data) + run->size;
    return doc.encoding == RegistryEncoding::Utf16 ? last[-2] | (last[-1] << 8) : last[-1];
  }
  return '\n';
}

// What must come first so that an added line starts a line of its own: a
// line end, or only the line feed after a last line that ends in a lone CR.
std::string LineBreakBeforeAdded(const RegistryDocument& doc, const RegistryEdit& edit) {
  const unsigned last = LastUnit(doc, edit);
  if (last == '\n') return std::string();
  return last == '\r' ? "\n" : LineEnd(doc);
}

}  // namespace

RegistryEdit EditWithoutValue(const RegistryDocument& doc, uint32_t value) {
  RegistryEdit edit;
  std::vector<ByteRange> lines = doc.model.ValueLines(value);
  std::sort(lines.begin(), lines.end(),
            [](const ByteRange& a, const ByteRange& b) { return a.begin < b.begin; });
  for (const ByteRange& range : lines) AddRemoved(&edit.removed, range);
  return edit;
}

RegistryEdit EditWithoutKey(const RegistryDocument& doc, uint32_t key) {
  const RegistryModel& model = doc.model;
  RegistryEdit edit;
  edit.removed = NamedLines(doc, model.KeySections(key));
  const uint32_t parent = model.Parent(key);
  if (model.HeadersAtOrBelow(key) > model.OwnSections(key)) {
    const std::string line = "[-" + FullKeyPath(model, key) + "]" + LineEnd(doc);
    edit.appended = Encoded(doc, LineBreakBeforeAdded(doc, edit) + line);
  } else if (!model.IsRoot(parent) && model.HeadersAtOrBelow(parent) == model.OwnSections(key)) {
    edit.replacement = Encoded(doc, "[" + FullKeyPath(model, parent) + "]" + LineEnd(doc));
  }
  return edit;
}

void ApplyValueEdit(RegistryDocument* doc, uint32_t value, const RegistryEdit& edit) {
  // Each kept run moves once, to where the cuts before it leave it.
  std::string& bytes = doc->bytes;
  const std::vector<ByteRange>& cuts = edit.removed;
  size_t to = cuts.empty() ? bytes.size() : cuts.front().begin;
  for (size_t i = 0; i < cuts.size(); ++i) {
    const size_t from = cuts[i].end;
    const size_t until = i + 1 < cuts.size() ? cuts[i + 1].begin : bytes.size();
    memmove(&bytes[0] + to, bytes.data() + from, until - from);
    to += until - from;
  }
  bytes.resize(to);
  doc->model.ForgetValueAndCut(value, cuts);
}

std::vector<TextRun> EditedRuns(const RegistryDocument& doc, const RegistryEdit& edit) {
  std::vector<TextRun> runs;
  const char* bytes = doc.bytes.data();
  size_t copied = 0;
  for (const ByteRange& range : edit.removed) {
    if (range.begin > copied) runs.push_back(TextRun{bytes + copied, range.begin - copied});
    if (&range == &edit.removed.front() && !edit.replacement.empty()) {
      runs.push_back(TextRun{edit.replacement.data(), edit.replacement.size()});
    }
    copied = std::max(copied, range.end);
  }
  if (doc.bytes.size() > copied) runs.push_back(TextRun{bytes + copied, doc.bytes.size() - copied});
  if (!edit.appended.empty()) runs.push_back(TextRun{edit.appended.data(), edit.appended.size()});
  return runs;
}

std::string EditedText(const RegistryDocument& doc, const RegistryEdit& edit) {
  std::string text;
  for (const TextRun& run : EditedRuns(doc, edit)) text.append(run.data, run.size);
  return text;
}

std::string TextWithoutValue(const RegistryDocument& doc, uint32_t value) {
  return EditedText(doc, EditWithoutValue(doc, value));
}

std::string TextWithoutKey(const RegistryDocument& doc, uint32_t key) {
  return EditedText(doc, EditWithoutKey(doc, key));
}
