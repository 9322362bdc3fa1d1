// The process's one parse of registry.reg, kept between calls and used again
// only when its bytes are known to be the file's: a read lease taken before
// the bytes were read still stands (any open of the file for writing, a
// mapping's among them, breaks it, whatever the clock or the times say) and
// the name still bears that file. Otherwise the bytes are compared, or the
// file is parsed anew. File times are never trusted.
#ifndef MARLUN_HOSTED_REGISTRY_KEPT_PARSE_H
#define MARLUN_HOSTED_REGISTRY_KEPT_PARSE_H

#include <stdint.h>
#include <sys/types.h>

#include <mutex>

#include "core/file_identity.h"
#include "registry/registry_edit.h"
#include "registry/registry_parse.h"
#include "registry/registry_store.h"
#include "win32_base.h"

// One call at a time uses the kept parse: the hold is taken first and let go
// last, around the registry lock.
class KeptRegistryHold {
 public:
  KeptRegistryHold();
  ~KeptRegistryHold();
  KeptRegistryHold(const KeptRegistryHold&) = delete;
  KeptRegistryHold& operator=(const KeptRegistryHold&) = delete;
};

// Loads registry.reg under a held lock. *doc stays valid until the next load
// or change. A file that does not parse answers ERROR_BADDB (and, once per
// run, one line on standard error); one that is not a regular file, is a
// link, can't be read or is larger than kMaxRegistryBytes answers
// ERROR_CANTREAD; a parse that runs out of memory ERROR_NOT_ENOUGH_MEMORY.
LONG LoadRegistry(const RegistryDocument** doc, RegistryFileFacts* facts);

// After the value's deletion was written as *written: the kept parse follows
// the edit instead of being made anew, and is bound to the new file.
void FollowValueDeletion(uint32_t value, const RegistryEdit& edit, const struct stat& written);

// After any other change: the kept parse goes, its memory with it.
void ForgetKeptRegistry();

// The decision, over plain values: what the kept parse is of and what bears
// the name now.
struct KeptFileState {
  bool kept = false;     // a parse is kept
  bool missing = false;  // of no file at all: the empty registry
  FileIdentity identity;
  off_t size = 0;
  bool leaseHeld = false;  // the read lease taken before its bytes were read still stands
};

struct NamedFileState {
  bool missing = false;  // no file bears the name
  FileIdentity identity;
  off_t size = 0;
};

enum class KeptParseUse { Reuse, CompareBytes, ParseAnew };

KeptParseUse DecideKeptParse(const KeptFileState& kept, const NamedFileState& now);

#endif
