// One temporary machine folder per fuzz process.
#include "fuzz_machine.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

std::string g_root;  // the machine folder, once made

void RemoveMachine() {
  std::error_code ignored;
  fs::remove_all(g_root, ignored);
}

}  // namespace

const std::string& FuzzMachine() {
  if (!g_root.empty()) return g_root;
  std::string pattern = (fs::temp_directory_path() / "marlun-fuzz-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) abort();
  g_root = pattern;
  fs::create_directories(g_root + "/drive_c");
  setenv("MARLUN_MACHINE", g_root.c_str(), 1);
  atexit(RemoveMachine);
  return g_root;
}

void WriteMachineFile(const std::string& relative, const std::string& bytes) {
  const fs::path path = fs::path(FuzzMachine()) / relative;
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}
