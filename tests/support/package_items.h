// The package's items below its install directory, from the one list of them.
#pragma once

#include <cstddef>
#include <cstring>

// In the order the uninstall table removes them; a directory ends in '\\'.
inline constexpr const char* kPackageItems[] = {
#include "package_items.inc"
};

inline bool IsPackageDirectory(const char* item) {
  const size_t length = std::strlen(item);
  return length > 0 && item[length - 1] == '\\';
}
