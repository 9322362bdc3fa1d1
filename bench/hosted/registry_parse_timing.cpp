// Times the registry on a generated file: the parse alone, then one value and
// one key deleted through the calls (read, parse, rewrite, flush each).
// Usage: registry_parse_timing [megabytes, default 50] [sections]
// With "sections" the file is one package key's section over and over, and
// the value every section sets is the one deleted.
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "registry/registry_parse.h"
#include "registry_generated_files.h"
#include "temp_folder.h"
#include "win32.h"

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const size_t megabytes = argc > 1 ? strtoul(argv[1], nullptr, 10) : 50;
  const bool sections = argc > 2 && strcmp(argv[2], "sections") == 0;
  const std::string text = GeneratedRegistry(
      sections ? FileShape::PackageKeyInManySections : FileShape::Mixed, megabytes << 20);
  const char* keyPath = sections ? "SOFTWARE\\Uninstall\\marlith" : "SOFTWARE\\Vendor7\\Product3";
  const char* valueName = sections ? "UninstallString" : "Data";
  std::printf("file: %zu bytes\n", text.size());

  auto start = std::chrono::steady_clock::now();
  RegistryDocument doc;
  RegistryParseError error;
  if (!ParseRegistry(text, &doc, &error)) {
    std::printf("parse failed at line %zu: %s\n", error.line, error.reason);
    return 1;
  }
  std::printf("parse: %.3f s\n", SecondsSince(start));

  const TempFolder folder("marlun-registry-timing-");
  setenv("MARLUN_MACHINE", folder.Path().c_str(), 1);
  const std::string path = folder.Path() + "/registry.reg";
  std::ofstream(path, std::ios::binary) << text;

  start = std::chrono::steady_clock::now();
  HKEY key = nullptr;
  LONG status = RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_ALL_ACCESS, &key);
  std::printf("first open (read and parse): %.3f s, status %ld\n", SecondsSince(start),
              static_cast<long>(status));
  start = std::chrono::steady_clock::now();
  status = RegDeleteValueA(key, valueName);
  std::printf("value deleted (read, rewrite, flush): %.3f s, status %ld\n", SecondsSince(start),
              static_cast<long>(status));
  RegCloseKey(key);
  start = std::chrono::steady_clock::now();
  status = RegDeleteKeyA(HKEY_LOCAL_MACHINE, keyPath);
  std::printf("key deleted (read, parse, rewrite, flush): %.3f s, status %ld\n",
              SecondsSince(start), static_cast<long>(status));
  return 0;
}
