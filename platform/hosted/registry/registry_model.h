// The registry as a registry-editor export file imports: keys and values, and
// for each the lines of registry.reg it came from, so that a change can
// rewrite only those lines.
#ifndef MARLUN_HOSTED_REGISTRY_MODEL_H
#define MARLUN_HOSTED_REGISTRY_MODEL_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

// Value types as the registry numbers them (the program itself uses none).
constexpr uint32_t kRegNone = 0;
constexpr uint32_t kRegSz = 1;
constexpr uint32_t kRegExpandSz = 2;
constexpr uint32_t kRegBinary = 3;
constexpr uint32_t kRegDword = 4;
constexpr uint32_t kRegMultiSz = 7;

// A half-open range of bytes of registry.reg.
struct ByteRange {
  size_t begin;
  size_t end;
};

// The predefined roots a file may name, in the order of their node numbers.
enum RegistryRoot : uint32_t {
  kClassesRoot,
  kCurrentUser,
  kLocalMachine,
  kUsers,
  kCurrentConfig,
  kRootCount
};

// The full name of a root, as section headers spell it.
const char* RegistryRootName(uint32_t root);

class RegistryModel {
 public:
  static constexpr uint32_t kNone = 0xFFFFFFFFu;

  RegistryModel();

  // Lookups; names match without regard to case. Keys are numbered, the roots
  // first; a key or value number stays valid for the model's life.
  uint32_t FindSubkey(uint32_t key, std::string_view name) const;
  uint32_t FindValue(uint32_t key, std::string_view name) const;
  bool HasSubkeys(uint32_t key) const { return keys_[key].liveChildren != 0; }
  bool IsRoot(uint32_t key) const { return key < kRootCount; }
  uint32_t Parent(uint32_t key) const { return keys_[key].owner; }
  // A name stays where it is until the model is built further.
  std::string_view KeyName(uint32_t key) const { return Name(keys_[key].name); }
  std::string_view ValueName(uint32_t value) const { return Name(values_[value].name); }
  uint32_t ValueType(uint32_t value) const { return values_[value].type; }

  // The key's own sections (header through the line before the next header),
  // and the lines of every setting of a value, since it last came into being,
  // in file order; false when there is no memory for the list.
  bool KeySections(uint32_t key, std::vector<ByteRange>* sections) const;
  bool ValueLines(uint32_t value, std::vector<ByteRange>* lines) const;
  // The lines that set the value last: the setting in force.
  ByteRange LastValueLines(uint32_t value) const;
  // How many section headers name the key or a key below it since the key
  // came into being; while any remain the key exists.
  uint32_t HeadersAtOrBelow(uint32_t key) const { return keys_[key].headersAtOrBelow; }
  uint32_t OwnSections(uint32_t key) const { return keys_[key].ownSections; }

  // Building, in file order, as an import applies the file. Reserve makes
  // room for about that many section headers and value lines up front, so
  // that a large file is indexed without growing (and copying) as it goes.
  // A step that can't get the memory it needs changes nothing and marks the
  // model out of memory; a model so marked must not be used.
  void Reserve(size_t headers, size_t valueLines);
  bool OutOfMemory() const { return outOfMemory_; }
  uint32_t EnsureSubkey(uint32_t parent, std::string_view name);
  void BeginSection(uint32_t key, size_t begin);
  void EndSection(size_t end);
  void DeleteKeyTree(uint32_t key);
  void SetValue(uint32_t key, std::string_view name, uint32_t type, ByteRange lines);
  void DeleteValue(uint32_t key, std::string_view name);

  // After the file lost the given ranges (sorted, disjoint, whole lines that
  // no section header stands in): the value is gone and every range is moved
  // to where its bytes now are. False, with the model marked out of memory,
  // when there is no memory for it.
  bool ForgetValueAndCut(uint32_t value, const std::vector<ByteRange>& removed);

 private:
  // A name kept in the model's one block of names (no allocation per name).
  struct NameRef {
    uint32_t offset;
    uint32_t length;
  };
  // A key is reached only from its parent by name: deleting a key takes it
  // out of the index, and its subtree goes with it.
  struct KeyNode {
    NameRef name;
    uint32_t owner;  // the parent key
    uint32_t liveChildren;
    uint32_t ownSections;
    uint32_t headersAtOrBelow;
    uint32_t lastSection;
    // A key's few values are found through a list of its own; once it has
    // more than kListedValueLimit, through the value index (listedValues kNone).
    uint32_t firstValue;
    uint32_t listedValues;
  };
  struct ValueNode {
    NameRef name;
    uint32_t owner;  // the key
    uint32_t type;
    uint32_t lastLines;
    uint32_t nextValue;  // in the key's list
  };
  static constexpr uint32_t kListedValueLimit = 8;
  // One range in a chain of ranges, newest first; offsets fit 32 bits, as
  // registry.reg is never read beyond 1 GiB.
  struct RangeLink {
    uint32_t begin;
    uint32_t end;
    uint32_t previous;
  };

  // An open-addressing index of entries by (owner, name), names compared
  // without regard to case; an entry number stands in each slot.
  class NameIndex {
   public:
    template <typename Entries>
    uint32_t Find(const RegistryModel& model, const Entries& entries, uint32_t owner,
                  std::string_view name) const;
    // The entry of that name, or kNone after placing entry (the number the
    // caller gives the entry it then adds) under that name: one probe for
    // both. RoomFor(1) must have answered true since the last insertion.
    template <typename Entries>
    uint32_t FindOrInsert(const RegistryModel& model, const Entries& entries, uint32_t entry,
                          uint32_t owner, std::string_view name);
    // False when the room can't be had.
    bool Reserve(size_t entries);
    // Room to insert more entries (FindOrInsert never grows the table by
    // itself); false when it can't be had.
    bool RoomFor(size_t more);
    void Erase(uint32_t entry, uint32_t owner, std::string_view name);

   private:
    static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
    static constexpr uint32_t kErased = 0xFFFFFFFEu;
    // The name's hash is kept beside the entry: a probe reads the entry only
    // when the hashes agree, and growing needs no entry at all.
    struct Slot {
      uint32_t entry;
      uint32_t hash;
    };
    bool Rehash(size_t size);
    std::vector<Slot> slots_;
    size_t used_ = 0;  // live entries and erased marks
  };

  std::string_view Name(NameRef name) const {
    return std::string_view(names_.data() + name.offset, name.length);
  }
  // Keeps name in the block of names; one equal to *shared (the common case
  // of one value name in many keys) is shared instead, and becomes *shared.
  // False when the block can't grow.
  bool KeepName(std::string_view name, NameRef* shared, NameRef* kept);
  // Marks the model out of memory; false, for the caller to return.
  bool Failed() {
    outOfMemory_ = true;
    return false;
  }
  bool Chain(uint32_t last, std::vector<ByteRange>* chain) const;
  // A new value of the key, found by its list or the index from now on.
  uint32_t AddValue(uint32_t key, std::string_view name, uint32_t type);
  // The value is found no more.
  void RemoveValue(uint32_t value);

  std::string names_;
  NameRef lastValueName_ = {0, 0};  // the value name kept last
  std::vector<KeyNode> keys_;
  std::vector<ValueNode> values_;
  std::vector<RangeLink> ranges_;
  NameIndex keyIndex_;
  NameIndex valueIndex_;
  uint32_t openSection_ = kNone;
  bool outOfMemory_ = false;
};

#endif
