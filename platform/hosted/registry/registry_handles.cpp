// The table of open key handles, numbered apart from the predefined roots.
#include "registry/registry_handles.h"

#include <mutex>
#include <unordered_map>

#include "registry/registry_model.h"

namespace {

struct OpenKey {
  KeyPath path;
  REGSAM access;
};

// Predefined handles are 0x80000000 and up; the table's numbers stay below.
constexpr uintptr_t kPredefinedFirst = 0x80000000u;
constexpr uintptr_t kPredefinedLast = 0x800000FFu;
constexpr uintptr_t kFirstHandle = 0x1000;
constexpr uintptr_t kHandleStep = 4;

std::mutex g_handlesMutex;                          // guards the two below
std::unordered_map<uintptr_t, OpenKey> g_openKeys;  // by handle value
uintptr_t g_nextHandle = kFirstHandle;              // handle values are never reused

bool PredefinedRoot(uintptr_t value, uint32_t* root) {
  switch (value) {
    case 0x80000000u: *root = kClassesRoot; return true;
    case 0x80000001u: *root = kCurrentUser; return true;
    case 0x80000002u: *root = kLocalMachine; return true;
    case 0x80000003u: *root = kUsers; return true;
    case 0x80000005u: *root = kCurrentConfig; return true;
    default: return false;
  }
}

uintptr_t HandleValue(HKEY key) { return reinterpret_cast<uintptr_t>(key); }

}  // namespace

HKEY NewKeyHandle(const KeyPath& path, REGSAM access) {
  std::lock_guard<std::mutex> hold(g_handlesMutex);
  if (g_nextHandle >= kPredefinedFirst && g_nextHandle <= kPredefinedLast) {
    g_nextHandle = kPredefinedLast + 1;
  }
  const uintptr_t value = g_nextHandle;
  g_nextHandle += kHandleStep;
  g_openKeys.emplace(value, OpenKey{path, access});
  return reinterpret_cast<HKEY>(value);
}

bool FindKeyHandle(HKEY key, KeyPath* path, REGSAM* access) {
  uint32_t root = 0;
  if (PredefinedRoot(HandleValue(key), &root)) {
    *path = KeyPath{root, {}};
    *access = KEY_ALL_ACCESS;
    return true;
  }
  std::lock_guard<std::mutex> hold(g_handlesMutex);
  const auto found = g_openKeys.find(HandleValue(key));
  if (found == g_openKeys.end()) return false;
  *path = found->second.path;
  *access = found->second.access;
  return true;
}

bool CloseKeyHandle(HKEY key) {
  const uintptr_t value = HandleValue(key);
  if (value >= kPredefinedFirst && value <= kPredefinedLast) return true;
  std::lock_guard<std::mutex> hold(g_handlesMutex);
  return g_openKeys.erase(value) != 0;
}

size_t HostedOpenKeyCount() {
  std::lock_guard<std::mutex> hold(g_handlesMutex);
  return g_openKeys.size();
}
