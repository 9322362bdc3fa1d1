// One temporary machine folder per fuzz process.
#include "fuzz_machine.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "temp_folder.h"

namespace fs = std::filesystem;

// Made on first use and removed when the process exits.
const std::string& FuzzMachine() {
  static const TempFolder folder("marlun-fuzz-");
  static const bool made = [] {
    fs::create_directories(folder.Path() + "/drive_c");
    setenv("MARLUN_MACHINE", folder.Path().c_str(), 1);
    return true;
  }();
  (void)made;
  return folder.Path();
}

void WriteMachineFile(const std::string& relative, const std::string& bytes) {
  const fs::path path = fs::path(FuzzMachine()) / relative;
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}
