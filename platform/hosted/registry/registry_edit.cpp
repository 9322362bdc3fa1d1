// Cuts whole lines out of registry.reg and writes the few lines a deletion
// may need, in the file's own encoding and line ends. Every edit leaves a file
// that parses: only lines that set or name the entry go, comment and blank
// lines stay, and an added line always starts on a line of its own.
#include "registry/registry_edit.h"

#include <string.h>

#include <algorithm>

#include "registry/registry_memory.h"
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

// Text (UTF-8) encoded as the file writes it, into *out.
bool Encode(const RegistryDocument& doc, const std::string& text, std::string* out) {
  if (!ReserveFallibly(out, text.size() * 2)) return false;
  if (doc.encoding != RegistryEncoding::Utf16) {
    *out = text;
  } else {
    AppendUtf8AsUtf16Bytes(out, text);
  }
  return true;
}

std::string LineEnd(const RegistryDocument& doc) { return doc.crlf ? "\r\n" : "\n"; }

// prefix + "HKEY_LOCAL_MACHINE\\Sub\\Key" as the model spells it + "]" and a
// line end, written from the key up; false when there is no room for it.
bool KeyPathLine(const RegistryDocument& doc, uint32_t key, const char* prefix, std::string* line) {
  const RegistryModel& model = doc.model;
  const size_t start = strlen(prefix);
  size_t end = start;  // where the path ends
  for (uint32_t at = key; at != RegistryModel::kNone; at = model.Parent(at)) {
    end += model.KeyName(at).size() + (at == key ? 0 : 1);
  }
  const std::string tail = "]" + LineEnd(doc);
  if (!ReserveFallibly(line, end + tail.size())) return false;
  line->assign(end, '\\');
  line->replace(0, start, prefix);
  size_t at = end;
  for (uint32_t node = key; node != RegistryModel::kNone; node = model.Parent(node)) {
    const std::string_view name = model.KeyName(node);
    at -= name.size();
    line->replace(at, name.size(), name.data(), name.size());
    --at;  // the backslash before it stays
  }
  *line += tail;
  return true;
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

// Appends range to runs, joined to the last one when they touch; false
// when there is no room for it.
bool AddRemoved(std::vector<ByteRange>* runs, ByteRange range) {
  if (!runs->empty() && runs->back().end == range.begin) {
    runs->back().end = range.end;
    return true;
  }
  if (!RoomForMore(runs)) return false;
  runs->push_back(range);
  return true;
}

bool ByBegin(const ByteRange& a, const ByteRange& b) { return a.begin < b.begin; }

// The lines of the sections (in file order) that are neither comments nor blank.
bool NamedLines(const RegistryDocument& doc, const std::vector<ByteRange>& sections,
                std::vector<ByteRange>* lines) {
  for (const ByteRange& section : sections) {
    for (size_t begin = section.begin; begin < section.end;) {
      const size_t end = LineEndAfter(doc, begin, section.end);
      if (!IsCommentOrBlank(doc, begin, end) && !AddRemoved(lines, ByteRange{begin, end})) {
        return false;
      }
      begin = end;
    }
  }
  return true;
}

// What the last unit of the new text is, without the appended lines.
unsigned LastUnit(const RegistryDocument& doc, const std::vector<TextRun>& runs) {
  for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
    if (run->size < UnitSize(doc)) continue;
    const unsigned char* last = reinterpret_cast<const unsigned char*>(run->data) + run->size;
    return doc.encoding == RegistryEncoding::Utf16 ? last[-2] | (last[-1] << 8) : last[-1];
  }
  return '\n';
}

// What must come first so that an added line starts a line of its own: a
// line end, or only the line feed after a last line that ends in a lone CR.
bool LineBreakBeforeAdded(const RegistryDocument& doc, const RegistryEdit& edit,
                          std::string* lineBreak) {
  std::vector<TextRun> runs;
  if (!EditedRuns(doc, edit, &runs)) return false;
  const unsigned last = LastUnit(doc, runs);
  *lineBreak = last == '\n' ? "" : last == '\r' ? "\n" : LineEnd(doc);
  return true;
}

}  // namespace

bool EditWithoutValue(const RegistryDocument& doc, uint32_t value, RegistryEdit* edit) {
  *edit = RegistryEdit();
  std::vector<ByteRange> lines;
  if (!doc.model.ValueLines(value, &lines)) return false;
  std::sort(lines.begin(), lines.end(), ByBegin);
  for (const ByteRange& range : lines) {
    if (!AddRemoved(&edit->removed, range)) return false;
  }
  return true;
}

bool EditWithoutKey(const RegistryDocument& doc, uint32_t key, RegistryEdit* edit) {
  const RegistryModel& model = doc.model;
  *edit = RegistryEdit();
  std::vector<ByteRange> sections;
  if (!model.KeySections(key, &sections)) return false;
  std::sort(sections.begin(), sections.end(), ByBegin);
  if (!NamedLines(doc, sections, &edit->removed)) return false;
  const uint32_t parent = model.Parent(key);
  std::string line;
  if (model.HeadersAtOrBelow(key) > model.OwnSections(key)) {
    std::string lineBreak;
    return LineBreakBeforeAdded(doc, *edit, &lineBreak) && KeyPathLine(doc, key, "[-", &line) &&
           Encode(doc, lineBreak + line, &edit->appended);
  }
  if (!model.IsRoot(parent) && model.HeadersAtOrBelow(parent) == model.OwnSections(key)) {
    return KeyPathLine(doc, parent, "[", &line) && Encode(doc, line, &edit->replacement);
  }
  return true;
}

bool ApplyValueEdit(RegistryDocument* doc, uint32_t value, const RegistryEdit& edit) {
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
  return doc->model.ForgetValueAndCut(value, cuts);
}

bool EditedRuns(const RegistryDocument& doc, const RegistryEdit& edit, std::vector<TextRun>* out) {
  std::vector<TextRun>& runs = *out;
  runs.clear();
  if (!ReserveFallibly(&runs, 2 * edit.removed.size() + 3)) return false;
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
  return true;
}

std::string EditedText(const RegistryDocument& doc, const RegistryEdit& edit) {
  std::string text;
  std::vector<TextRun> runs;
  if (!EditedRuns(doc, edit, &runs)) return text;
  for (const TextRun& run : runs) text.append(run.data, run.size);
  return text;
}

std::string TextWithoutValue(const RegistryDocument& doc, uint32_t value) {
  RegistryEdit edit;
  return EditWithoutValue(doc, value, &edit) ? EditedText(doc, edit) : std::string();
}

std::string TextWithoutKey(const RegistryDocument& doc, uint32_t key) {
  RegistryEdit edit;
  return EditWithoutKey(doc, key, &edit) ? EditedText(doc, edit) : std::string();
}
