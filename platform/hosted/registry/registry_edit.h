// The new text of registry.reg after one deletion: the old bytes with only
// the deleted entry's own lines taken out, kept as runs of the old bytes so
// that a change is written without a copy of the file.
#ifndef MARLUN_HOSTED_REGISTRY_EDIT_H
#define MARLUN_HOSTED_REGISTRY_EDIT_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "registry/registry_parse.h"

// One deletion: whole lines of the old bytes taken out, and the few lines it
// adds, in the file's own encoding and line ends.
struct RegistryEdit {
  std::vector<ByteRange> removed;  // in file order, each a run of whole lines
  std::string replacement;         // stands where the first removed run was
  std::string appended;            // goes at the end
};

// A run of bytes of the new text, pointing into the document or the edit.
struct TextRun {
  const char* data;
  size_t size;
};

// Each edit below answers false, having made nothing, when there is no
// memory for it.

// Without every line that set the value since it last came into being.
bool EditWithoutValue(const RegistryDocument& doc, uint32_t value, RegistryEdit* edit);

// Without the key's header and value lines (its comment and blank lines
// stay); the key must have no subkeys and not be a root. A parent that only
// those sections kept in being gets a header of its own in their place; a key
// that deleted subkeys' headers keep in being is deleted by a "[-KEY]" line at
// the end.
bool EditWithoutKey(const RegistryDocument& doc, uint32_t key, RegistryEdit* edit);

// Brings *doc to what the file holds after EditWithoutValue(doc, value) was
// written: the lines cut out of its bytes in place, the value forgotten and
// every other line's place moved, as a fresh parse would give. False when
// there was no memory for it; *doc must then not be used again.
bool ApplyValueEdit(RegistryDocument* doc, uint32_t value, const RegistryEdit& edit);

// The new text in order; the runs live as long as doc and edit.
bool EditedRuns(const RegistryDocument& doc, const RegistryEdit& edit, std::vector<TextRun>* runs);

// The new text whole, for checks (empty when there is no memory for it).
std::string EditedText(const RegistryDocument& doc, const RegistryEdit& edit);
std::string TextWithoutValue(const RegistryDocument& doc, uint32_t value);
std::string TextWithoutKey(const RegistryDocument& doc, uint32_t key);

#endif
