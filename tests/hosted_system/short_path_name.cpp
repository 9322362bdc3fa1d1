// Prints the short (8.3) form GetShortPathNameA gives for its argument on the
// machine folder MARLUN_MACHINE names; exit status 0, or the Windows error.
// The random runs ask it for the hosted side's short tail.
#include <stdio.h>

#include "win32.h"

int main(int argc, char** argv) {
  if (argc != 2) return 100;
  char shortPath[MAX_PATH];
  const DWORD length = GetShortPathNameA(argv[1], shortPath, sizeof shortPath);
  if (length == 0) return static_cast<int>(GetLastError());
  if (length >= sizeof shortPath) return ERROR_FILENAME_EXCED_RANGE;
  puts(shortPath);
  return 0;
}
