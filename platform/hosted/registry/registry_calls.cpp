// Stands for the registry calls of advapi32 (RegOpenKeyExA, RegCloseKey,
// RegDeleteKeyA, RegDeleteValueA) on the machine folder's registry.reg. Every
// call but RegCloseKey reads the file anew under the registry lock.
#include <string>
#include <vector>

#include "registry/registry_edit.h"
#include "registry/registry_handles.h"
#include "registry/registry_kept_parse.h"
#include "registry/registry_lock.h"
#include "registry/registry_replace.h"
#include "win32.h"

namespace {

constexpr REGSAM kGenericAll = 0x10000000;
constexpr REGSAM kGenericWrite = 0x40000000;
constexpr REGSAM kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE |
                                WRITE_DAC | WRITE_OWNER | kGenericWrite | kGenericAll;
constexpr REGSAM kSetValueRights = KEY_SET_VALUE | kGenericWrite | kGenericAll;

// Splits "a\b" into its names; doubled and trailing backslashes are skipped,
// a leading one is a bad path, as Windows answers.
LONG SplitSubkey(LPCSTR subKey, std::vector<std::string>* names) {
  if (subKey == nullptr) return ERROR_SUCCESS;
  if (subKey[0] == '\\') return ERROR_BAD_PATHNAME;
  std::string name;
  for (const char* p = subKey;; ++p) {
    if (*p == '\\' || *p == '\0') {
      if (!name.empty()) names->push_back(name);
      name.clear();
      if (*p == '\0') return ERROR_SUCCESS;
    } else {
      name += *p;
    }
  }
}

// The key a handle names, or kNone when it has been deleted meanwhile.
uint32_t FindKey(const RegistryModel& model, const KeyPath& path) {
  uint32_t key = path.root;
  for (const std::string& name : path.names) {
    key = model.FindSubkey(key, name);
    if (key == RegistryModel::kNone) break;
  }
  return key;
}

// Walks the names below key; the key found or kNone.
uint32_t FindBelow(const RegistryModel& model, uint32_t key, const std::vector<std::string>& names,
                   KeyPath* path) {
  for (const std::string& name : names) {
    key = model.FindSubkey(key, name);
    if (key == RegistryModel::kNone) return key;
    path->names.emplace_back(model.KeyName(key));
  }
  return key;
}

// Locks, loads and finds the handle's key: the first half of every call.
// The kept parse is held first and let go last.
struct LoadedKey {
  KeptRegistryHold hold;
  RegistryLock lock;
  RegistryFileFacts facts;
  const RegistryDocument* doc = nullptr;
  uint32_t key = RegistryModel::kNone;
};

LONG LoadKey(const KeyPath& path, bool exclusive, LoadedKey* loaded) {
  LONG status = loaded->lock.Acquire(exclusive);
  if (status == ERROR_SUCCESS) status = LoadRegistry(&loaded->doc, &loaded->facts);
  if (status != ERROR_SUCCESS) return status;
  loaded->key = FindKey(loaded->doc->model, path);
  return loaded->key == RegistryModel::kNone ? ERROR_KEY_DELETED : ERROR_SUCCESS;
}

// The handle's key loaded under the lock (exclusive for a change), and the
// subkey named below it in *found (kNone when there is none).
LONG LoadSubkey(HKEY key, LPCSTR subKey, bool exclusive, LoadedKey* loaded, KeyPath* path,
                uint32_t* found) {
  REGSAM access = 0;
  if (!FindKeyHandle(key, path, &access)) return ERROR_INVALID_HANDLE;
  std::vector<std::string> names;
  LONG status = SplitSubkey(subKey, &names);
  if (status == ERROR_SUCCESS) status = LoadKey(*path, exclusive, loaded);
  if (status != ERROR_SUCCESS) return status;
  *found = FindBelow(loaded->doc->model, loaded->key, names, path);
  return ERROR_SUCCESS;
}

// Writes the loaded file less the edit's lines as the new registry.reg.
LONG WriteEdit(const LoadedKey& loaded, const RegistryEdit& edit, struct stat* written) {
  std::vector<TextRun> text;
  if (!EditedRuns(*loaded.doc, edit, &text)) return ERROR_NOT_ENOUGH_MEMORY;
  return ReplaceRegistryFile(text, loaded.facts, written);
}

}  // namespace

LONG WINAPI RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM desired, PHKEY result) {
  (void)options;
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  KeyPath path;
  LoadedKey loaded;
  uint32_t found = RegistryModel::kNone;
  const LONG status = LoadSubkey(key, subKey, false, &loaded, &path, &found);
  if (status != ERROR_SUCCESS) return status;
  if (found == RegistryModel::kNone) return ERROR_FILE_NOT_FOUND;
  if ((desired & kWriteRights) != 0 && loaded.facts.readOnly) return ERROR_ACCESS_DENIED;
  *result = NewKeyHandle(path, desired);
  return ERROR_SUCCESS;
}

LONG WINAPI RegCloseKey(HKEY key) {
  return CloseKeyHandle(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG WINAPI RegDeleteKeyA(HKEY key, LPCSTR subKey) {
  if (subKey == nullptr) return ERROR_INVALID_PARAMETER;
  KeyPath path;
  LoadedKey loaded;
  uint32_t target = RegistryModel::kNone;
  const LONG status = LoadSubkey(key, subKey, true, &loaded, &path, &target);
  if (status != ERROR_SUCCESS) return status;
  if (target == RegistryModel::kNone) return ERROR_FILE_NOT_FOUND;
  const RegistryModel& model = loaded.doc->model;
  if (model.IsRoot(target) || model.HasSubkeys(target) || loaded.facts.readOnly) {
    return ERROR_ACCESS_DENIED;
  }
  RegistryEdit edit;
  struct stat written;
  if (!EditWithoutKey(*loaded.doc, target, &edit)) return ERROR_NOT_ENOUGH_MEMORY;
  const LONG replaced = WriteEdit(loaded, edit, &written);
  if (replaced == ERROR_SUCCESS) ForgetKeptRegistry();
  return replaced;
}

LONG WINAPI RegDeleteValueA(HKEY key, LPCSTR valueName) {
  KeyPath path;
  REGSAM access = 0;
  if (!FindKeyHandle(key, &path, &access)) return ERROR_INVALID_HANDLE;
  if ((access & kSetValueRights) == 0) return ERROR_ACCESS_DENIED;

  LoadedKey loaded;
  const LONG status = LoadKey(path, true, &loaded);
  if (status != ERROR_SUCCESS) return status;
  const uint32_t value =
      loaded.doc->model.FindValue(loaded.key, valueName != nullptr ? valueName : "");
  if (value == RegistryModel::kNone) return ERROR_FILE_NOT_FOUND;
  if (loaded.facts.readOnly) return ERROR_ACCESS_DENIED;
  // The kept parse follows a value's deletion (the common change) instead of
  // being made anew.
  RegistryEdit edit;
  struct stat written;
  if (!EditWithoutValue(*loaded.doc, value, &edit)) return ERROR_NOT_ENOUGH_MEMORY;
  const LONG replaced = WriteEdit(loaded, edit, &written);
  if (replaced == ERROR_SUCCESS) FollowValueDeletion(value, edit, written);
  return replaced;
}
