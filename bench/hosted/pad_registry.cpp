// Writes the registry.reg read from standard input, padded with another
// vendor's keys ahead of its first section to about BYTES bytes, for bench/run.
// Usage: pad_registry BYTES < registry.reg > padded.reg
#include <stdlib.h>

#include <iostream>
#include <iterator>
#include <string>

#include "registry_generated_files.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: pad_registry BYTES < registry.reg\n";
    return 64;
  }
  const std::string file{std::istreambuf_iterator<char>(std::cin),
                         std::istreambuf_iterator<char>()};
  std::cout << PaddedRegistry(file, strtoul(argv[1], nullptr, 10));
  return std::cout ? 0 : 1;
}
