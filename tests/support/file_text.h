// A whole file's bytes, read and written in one call each.
#ifndef MARLUN_TESTS_FILE_TEXT_H
#define MARLUN_TESTS_FILE_TEXT_H

#include <fstream>
#include <sstream>
#include <string>

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

#endif
