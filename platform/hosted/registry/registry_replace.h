// The crash-safe replace of registry.reg: the new text goes to a new file of
// marlun's own name beside it, flushed, renamed over the old one, and the
// folder flushed. Called under a held exclusive registry lock.
#ifndef MARLUN_HOSTED_REGISTRY_REPLACE_H
#define MARLUN_HOSTED_REGISTRY_REPLACE_H

#include <sys/stat.h>

#include <vector>

#include "registry/registry_edit.h"
#include "registry/registry_store.h"
#include "win32_base.h"

// Makes text the whole of registry.reg. The new file takes the old one's
// owner (where the user may give it), mode, extended attributes and access
// list. On any failure the old file stays as it was (a folder that will not
// flush gets it back) and no new file is left; on success *written is the
// new file's status (its identity among others).
LONG ReplaceRegistryFile(const std::vector<TextRun>& text, const RegistryFileFacts& old,
                         struct stat* written);

// Whether a name in the machine folder is one of marlun's temp files:
// "registry.reg.~marlun-" + 16 lower-case hex digits + ".tmp".
bool IsRegistryTempName(const char* name);

#endif
