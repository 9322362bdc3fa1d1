// Keys, values and the byte ranges they came from, indexed by name.
#include "registry/registry_model.h"

#include "registry/registry_names.h"

namespace {

const char* const kRootNames[kRootCount] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",
                                            "HKEY_LOCAL_MACHINE", "HKEY_USERS",
                                            "HKEY_CURRENT_CONFIG"};

}  // namespace

const char* RegistryRootName(uint32_t root) { return root < kRootCount ? kRootNames[root] : ""; }

template <typename Entries>
uint32_t RegistryModel::NameIndex::Find(const Entries& entries, uint32_t owner,
                                        std::string_view name) const {
  if (slots_.empty()) return kNone;
  const uint32_t hash = static_cast<uint32_t>(RegistryNameHash(owner, name));
  const size_t mask = slots_.size() - 1;
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const Slot& at = slots_[slot];
    if (at.entry == kEmpty) return kNone;
    if (at.entry != kErased && at.hash == hash && entries[at.entry].owner == owner &&
        SameRegistryName(entries[at.entry].name, name)) {
      return at.entry;
    }
  }
}

template <typename Entries>
void RegistryModel::NameIndex::Insert(const Entries& entries, uint32_t entry, uint32_t owner,
                                      std::string_view name) {
  (void)entries;
  if ((used_ + 1) * 2 > slots_.size()) Grow();
  const uint32_t hash = static_cast<uint32_t>(RegistryNameHash(owner, name));
  const size_t mask = slots_.size() - 1;
  size_t slot = hash & mask;
  while (slots_[slot].entry != kEmpty) slot = (slot + 1) & mask;
  slots_[slot] = Slot{entry, hash};
  ++used_;
}

template <typename Entries>
void RegistryModel::NameIndex::Erase(const Entries& entries, uint32_t entry, uint32_t owner,
                                     std::string_view name) {
  (void)entries;
  const uint32_t hash = static_cast<uint32_t>(RegistryNameHash(owner, name));
  const size_t mask = slots_.size() - 1;
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    if (slots_[slot].entry == kEmpty) return;
    if (slots_[slot].entry == entry) {
      slots_[slot].entry = kErased;
      return;
    }
  }
}

// Makes the table four times its live entries (dropping erased marks) and
// places every live entry anew.
void RegistryModel::NameIndex::Grow() {
  std::vector<Slot> old;
  old.swap(slots_);
  size_t live = 0;
  for (const Slot& slot : old) live += slot.entry < kErased ? 1 : 0;
  size_t size = 16;
  while (size < (live + 1) * 4) size *= 2;
  slots_.assign(size, Slot{kEmpty, 0});
  used_ = 0;
  const size_t mask = size - 1;
  for (const Slot& from : old) {
    if (from.entry >= kErased) continue;
    size_t slot = from.hash & mask;
    while (slots_[slot].entry != kEmpty) slot = (slot + 1) & mask;
    slots_[slot] = from;
    ++used_;
  }
}

RegistryModel::RegistryModel() {
  for (uint32_t root = 0; root < kRootCount; ++root) {
    keys_.push_back(KeyNode{kRootNames[root], kNone, 0, 0, 0, kNone});
  }
}

uint32_t RegistryModel::FindSubkey(uint32_t key, std::string_view name) const {
  return keyIndex_.Find(keys_, key, name);
}

uint32_t RegistryModel::FindValue(uint32_t key, std::string_view name) const {
  return valueIndex_.Find(values_, key, name);
}

std::vector<ByteRange> RegistryModel::Chain(uint32_t last) const {
  std::vector<ByteRange> chain;
  for (uint32_t link = last; link != kNone; link = ranges_[link].previous) {
    chain.push_back(ranges_[link].range);
  }
  return std::vector<ByteRange>(chain.rbegin(), chain.rend());
}

std::vector<ByteRange> RegistryModel::KeySections(uint32_t key) const {
  return Chain(keys_[key].lastSection);
}

std::vector<ByteRange> RegistryModel::ValueLines(uint32_t value) const {
  return Chain(values_[value].lastLines);
}

ByteRange RegistryModel::LastValueLines(uint32_t value) const {
  return ranges_[values_[value].lastLines].range;
}

uint32_t RegistryModel::EnsureSubkey(uint32_t parent, std::string_view name) {
  const uint32_t found = FindSubkey(parent, name);
  if (found != kNone) return found;
  const uint32_t key = static_cast<uint32_t>(keys_.size());
  keys_.push_back(KeyNode{std::string(name), parent, 0, 0, 0, kNone});
  keyIndex_.Insert(keys_, key, parent, name);
  ++keys_[parent].liveChildren;
  return key;
}

void RegistryModel::BeginSection(uint32_t key, size_t begin) {
  ranges_.push_back(RangeLink{{begin, begin}, keys_[key].lastSection});
  openSection_ = static_cast<uint32_t>(ranges_.size() - 1);
  keys_[key].lastSection = openSection_;
  ++keys_[key].ownSections;
  for (uint32_t at = key; at != kNone; at = keys_[at].owner) ++keys_[at].headersAtOrBelow;
}

void RegistryModel::EndSection(size_t end) {
  if (openSection_ != kNone) ranges_[openSection_].range.end = end;
  openSection_ = kNone;
}

void RegistryModel::DeleteKeyTree(uint32_t key) {
  const uint32_t parent = keys_[key].owner;
  keyIndex_.Erase(keys_, key, parent, keys_[key].name);
  --keys_[parent].liveChildren;
}

void RegistryModel::SetValue(uint32_t key, std::string_view name, uint32_t type, ByteRange lines) {
  uint32_t value = FindValue(key, name);
  if (value == kNone) {
    value = static_cast<uint32_t>(values_.size());
    values_.push_back(ValueNode{std::string(name), key, type, kNone});
    valueIndex_.Insert(values_, value, key, name);
  }
  ranges_.push_back(RangeLink{lines, values_[value].lastLines});
  values_[value].lastLines = static_cast<uint32_t>(ranges_.size() - 1);
  values_[value].type = type;
}

void RegistryModel::DeleteValue(uint32_t key, std::string_view name) {
  const uint32_t value = FindValue(key, name);
  if (value != kNone) valueIndex_.Erase(values_, value, key, values_[value].name);
}
