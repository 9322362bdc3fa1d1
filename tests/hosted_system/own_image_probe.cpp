// Runs from a machine folder and deletes the file its argument names; the
// exit status is 0 on success, otherwise the Windows error code.
#include "win32.h"

int main(int argc, char** argv) {
  if (argc != 2) return 100;
  return DeleteFileA(argv[1]) ? 0 : static_cast<int>(GetLastError());
}
