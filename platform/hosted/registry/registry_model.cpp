// Keys, values and the byte ranges they came from, indexed by name.
#include "registry/registry_model.h"

#include <algorithm>

#include "registry/registry_memory.h"
#include "registry/registry_names.h"

namespace {

const char* const kRootNames[kRootCount] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",
                                            "HKEY_LOCAL_MACHINE", "HKEY_USERS",
                                            "HKEY_CURRENT_CONFIG"};

}  // namespace

const char* RegistryRootName(uint32_t root) { return root < kRootCount ? kRootNames[root] : ""; }

template <typename Entries>
uint32_t RegistryModel::NameIndex::Find(const RegistryModel& model, const Entries& entries,
                                        uint32_t owner, std::string_view name) const {
  if (slots_.empty()) return kNone;
  const uint32_t hash = static_cast<uint32_t>(RegistryNameHash(owner, name));
  const size_t mask = slots_.size() - 1;
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const Slot& at = slots_[slot];
    if (at.entry == kEmpty) return kNone;
    if (at.entry != kErased && at.hash == hash && entries[at.entry].owner == owner &&
        SameRegistryName(model.Name(entries[at.entry].name), name)) {
      return at.entry;
    }
  }
}

template <typename Entries>
uint32_t RegistryModel::NameIndex::FindOrInsert(const RegistryModel& model, const Entries& entries,
                                                uint32_t entry, uint32_t owner,
                                                std::string_view name) {
  const uint32_t hash = static_cast<uint32_t>(RegistryNameHash(owner, name));
  const size_t mask = slots_.size() - 1;
  // The first erased slot on the way takes the new entry: a key deleted and
  // made anew over and over reuses its slot instead of lengthening the probe.
  Slot* reusable = nullptr;
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    Slot& at = slots_[slot];
    if (at.entry == kEmpty) {
      if (reusable != nullptr) {
        *reusable = Slot{entry, hash};
      } else {
        at = Slot{entry, hash};
        ++used_;
      }
      return kNone;
    }
    if (at.entry == kErased && reusable == nullptr) reusable = &at;
    if (at.entry != kErased && at.hash == hash && entries[at.entry].owner == owner &&
        SameRegistryName(model.Name(entries[at.entry].name), name)) {
      return at.entry;
    }
  }
}

// Room for entries live entries at most half full.
bool RegistryModel::NameIndex::Reserve(size_t entries) {
  size_t size = 16;
  while (size < (entries + 1) * 2) size *= 2;
  return size <= slots_.size() || Rehash(size);
}

void RegistryModel::NameIndex::Erase(uint32_t entry, uint32_t owner, std::string_view name) {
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

// Grows the table, when it must, to four times the live entries and the
// new ones (dropping erased marks).
bool RegistryModel::NameIndex::RoomFor(size_t more) {
  if ((used_ + more) * 2 <= slots_.size()) return true;
  size_t live = 0;
  for (const Slot& slot : slots_) live += slot.entry < kErased ? 1 : 0;
  size_t size = 16;
  while (size < (live + more) * 4) size *= 2;
  return Rehash(size);
}

// Places every live entry anew in a table of size slots; false, with the
// table as it was, when there is no memory for the new one.
bool RegistryModel::NameIndex::Rehash(size_t size) {
  std::vector<Slot> fresh;
  if (!ReserveFallibly(&fresh, size)) return false;
  std::vector<Slot> old;
  old.swap(slots_);
  fresh.assign(size, Slot{kEmpty, 0});
  slots_.swap(fresh);
  used_ = 0;
  const size_t mask = size - 1;
  for (const Slot& from : old) {
    if (from.entry >= kErased) continue;
    size_t slot = from.hash & mask;
    while (slots_[slot].entry != kEmpty) slot = (slot + 1) & mask;
    slots_[slot] = from;
    ++used_;
  }
  return true;
}

RegistryModel::RegistryModel() {
  for (uint32_t root = 0; root < kRootCount; ++root) {
    NameRef name = {0, 0};
    KeepName(kRootNames[root], nullptr, &name);
    keys_.push_back(KeyNode{name, kNone, 0, 0, 0, kNone, kNone, 0});
  }
}

bool RegistryModel::KeepName(std::string_view name, NameRef* shared, NameRef* kept) {
  if (shared != nullptr && Name(*shared) == name) {
    *kept = *shared;
    return true;
  }
  if (!RoomForMore(&names_, name.size())) return Failed();
  *kept = NameRef{static_cast<uint32_t>(names_.size()), static_cast<uint32_t>(name.size())};
  names_.append(name);
  if (shared != nullptr) *shared = *kept;
  return true;
}

uint32_t RegistryModel::FindSubkey(uint32_t key, std::string_view name) const {
  return keyIndex_.Find(*this, keys_, key, name);
}

uint32_t RegistryModel::FindValue(uint32_t key, std::string_view name) const {
  if (keys_[key].listedValues == kNone) return valueIndex_.Find(*this, values_, key, name);
  for (uint32_t value = keys_[key].firstValue; value != kNone; value = values_[value].nextValue) {
    if (SameRegistryName(ValueName(value), name)) return value;
  }
  return kNone;
}

uint32_t RegistryModel::AddValue(uint32_t key, std::string_view name, uint32_t type) {
  const uint32_t value = static_cast<uint32_t>(values_.size());
  KeyNode& owner = keys_[key];
  NameRef kept = {0, 0};
  // The index takes the new value, or all of a key's values once it
  // outgrows its list: room for them first.
  const size_t indexed = owner.listedValues == kNone               ? 1
                         : owner.listedValues >= kListedValueLimit ? owner.listedValues + 1
                                                                   : 0;
  if (!RoomForMore(&values_) || !valueIndex_.RoomFor(indexed) ||
      !KeepName(name, &lastValueName_, &kept)) {
    Failed();
    return kNone;
  }
  values_.push_back(ValueNode{kept, key, type, kNone, kNone});
  if (owner.listedValues == kNone) {
    valueIndex_.FindOrInsert(*this, values_, value, key, name);
  } else if (owner.listedValues < kListedValueLimit) {
    values_[value].nextValue = owner.firstValue;
    owner.firstValue = value;
    ++owner.listedValues;
  } else {
    for (uint32_t at = owner.firstValue; at != kNone; at = values_[at].nextValue) {
      valueIndex_.FindOrInsert(*this, values_, at, key, ValueName(at));
    }
    valueIndex_.FindOrInsert(*this, values_, value, key, name);
    owner.firstValue = kNone;
    owner.listedValues = kNone;
  }
  return value;
}

void RegistryModel::RemoveValue(uint32_t value) {
  KeyNode& owner = keys_[values_[value].owner];
  if (owner.listedValues == kNone) {
    valueIndex_.Erase(value, values_[value].owner, ValueName(value));
    return;
  }
  for (uint32_t* link = &owner.firstValue; *link != kNone; link = &values_[*link].nextValue) {
    if (*link == value) {
      *link = values_[value].nextValue;
      --owner.listedValues;
      return;
    }
  }
}

bool RegistryModel::Chain(uint32_t last, std::vector<ByteRange>* chain) const {
  chain->clear();
  size_t count = 0;
  for (uint32_t link = last; link != kNone; link = ranges_[link].previous) ++count;
  if (!ReserveFallibly(chain, count)) return false;
  chain->resize(count);
  for (uint32_t link = last; link != kNone; link = ranges_[link].previous) {
    (*chain)[--count] = ByteRange{ranges_[link].begin, ranges_[link].end};
  }
  return true;
}

bool RegistryModel::KeySections(uint32_t key, std::vector<ByteRange>* sections) const {
  return Chain(keys_[key].lastSection, sections);
}

bool RegistryModel::ValueLines(uint32_t value, std::vector<ByteRange>* lines) const {
  return Chain(values_[value].lastLines, lines);
}

ByteRange RegistryModel::LastValueLines(uint32_t value) const {
  const RangeLink& link = ranges_[values_[value].lastLines];
  return ByteRange{link.begin, link.end};
}

void RegistryModel::Reserve(size_t headers, size_t valueLines) {
  // Keys named only on the way to a deeper one (most often a few) come on
  // top of the headers: room for some, so that the last of them do not make
  // the largest table grow (twice its size, copied) at the end of a parse.
  if (!ReserveFallibly(&keys_, kRootCount + headers + headers / 8 + 16) ||
      !ReserveFallibly(&values_, valueLines) || !ReserveFallibly(&ranges_, headers + valueLines) ||
      !keyIndex_.Reserve(headers)) {  // values are indexed only for keys with many
    Failed();
  }
}

uint32_t RegistryModel::EnsureSubkey(uint32_t parent, std::string_view name) {
  const uint32_t key = static_cast<uint32_t>(keys_.size());
  NameRef kept = {0, 0};
  if (!RoomForMore(&keys_) || !keyIndex_.RoomFor(1) || !RoomForMore(&names_, name.size())) {
    Failed();
    return parent;  // a key that exists; the model is not used again
  }
  const uint32_t found = keyIndex_.FindOrInsert(*this, keys_, key, parent, name);
  if (found != kNone) return found;
  KeepName(name, nullptr, &kept);
  keys_.push_back(KeyNode{kept, parent, 0, 0, 0, kNone, kNone, 0});
  ++keys_[parent].liveChildren;
  return key;
}

void RegistryModel::BeginSection(uint32_t key, size_t begin) {
  if (!RoomForMore(&ranges_)) {
    Failed();
    return;
  }
  const uint32_t start = static_cast<uint32_t>(begin);
  ranges_.push_back(RangeLink{start, start, keys_[key].lastSection});
  openSection_ = static_cast<uint32_t>(ranges_.size() - 1);
  keys_[key].lastSection = openSection_;
  ++keys_[key].ownSections;
  for (uint32_t at = key; at != kNone; at = keys_[at].owner) ++keys_[at].headersAtOrBelow;
}

void RegistryModel::EndSection(size_t end) {
  if (openSection_ != kNone) ranges_[openSection_].end = static_cast<uint32_t>(end);
  openSection_ = kNone;
}

void RegistryModel::DeleteKeyTree(uint32_t key) {
  const uint32_t parent = keys_[key].owner;
  keyIndex_.Erase(key, parent, KeyName(key));
  --keys_[parent].liveChildren;
}

void RegistryModel::SetValue(uint32_t key, std::string_view name, uint32_t type, ByteRange lines) {
  uint32_t value = FindValue(key, name);
  if (value == kNone) value = AddValue(key, name, type);
  if (value == kNone || !RoomForMore(&ranges_)) {
    Failed();
    return;
  }
  ranges_.push_back(RangeLink{static_cast<uint32_t>(lines.begin), static_cast<uint32_t>(lines.end),
                              values_[value].lastLines});
  values_[value].lastLines = static_cast<uint32_t>(ranges_.size() - 1);
  values_[value].type = type;
}

void RegistryModel::DeleteValue(uint32_t key, std::string_view name) {
  const uint32_t value = FindValue(key, name);
  if (value != kNone) RemoveValue(value);
}

namespace {

// Where old byte at now stands after the cuts (sorted, disjoint): less every
// cut before it, and less the part of a cut it lies in. cutBefore[i] is the
// length of the cuts before cut i.
size_t AfterCuts(size_t at, const std::vector<ByteRange>& removed,
                 const std::vector<size_t>& cutBefore) {
  const auto past = std::partition_point(removed.begin(), removed.end(),
                                         [at](const ByteRange& cut) { return cut.begin < at; });
  if (past == removed.begin()) return at;
  const size_t last = static_cast<size_t>(past - removed.begin()) - 1;
  const ByteRange& cut = removed[last];
  return at - cutBefore[last] - ((at < cut.end ? at : cut.end) - cut.begin);
}

}  // namespace

bool RegistryModel::ForgetValueAndCut(uint32_t value, const std::vector<ByteRange>& removed) {
  std::vector<size_t> cutBefore;
  if (!ReserveFallibly(&cutBefore, removed.size())) return Failed();
  cutBefore.resize(removed.size());
  RemoveValue(value);
  values_[value].lastLines = kNone;
  if (removed.empty()) return true;
  size_t total = 0;
  for (size_t i = 0; i < removed.size(); ++i) {
    cutBefore[i] = total;
    total += removed[i].end - removed[i].begin;
  }
  for (RangeLink& link : ranges_) {
    if (link.end <= removed.front().begin) continue;
    link.begin = static_cast<uint32_t>(AfterCuts(link.begin, removed, cutBefore));
    link.end = static_cast<uint32_t>(AfterCuts(link.end, removed, cutBefore));
  }
  return true;
}
