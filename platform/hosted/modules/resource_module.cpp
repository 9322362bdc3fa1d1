// Stands for the loader's module list, reduced to what resources need.
#include "modules/resource_module.h"

#include <vector>

namespace {

struct Module {
  const unsigned char* bytes;
  size_t size;
};

std::vector<Module> g_modules;  // instance handles are 0x400000 + 0x10000 * index

constexpr uintptr_t kFirstInstance = 0x400000;
constexpr uintptr_t kInstanceStep = 0x10000;

}  // namespace

HINSTANCE RegisterResourceModule(const unsigned char* bytes, size_t size) {
  g_modules.push_back(Module{bytes, size});
  return reinterpret_cast<HINSTANCE>(kFirstInstance + kInstanceStep * (g_modules.size() - 1));
}

bool ModuleResources(HINSTANCE instance, const unsigned char** bytes, size_t* size) {
  uintptr_t value = reinterpret_cast<uintptr_t>(instance);
  if (value == 0) value = kFirstInstance;
  if (value < kFirstInstance || (value - kFirstInstance) % kInstanceStep != 0) return false;
  const size_t index = (value - kFirstInstance) / kInstanceStep;
  if (index >= g_modules.size()) return false;
  *bytes = g_modules[index].bytes;
  *size = g_modules[index].size;
  return true;
}

void ForgetResourceModules() { g_modules.clear(); }
