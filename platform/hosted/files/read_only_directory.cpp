// The read-only mark of a directory, read through the descriptor's own
// /proc entry so that an O_PATH descriptor can be asked too.
#include "files/read_only_directory.h"

#include <errno.h>
#include <stdio.h>
#include <sys/xattr.h>

bool IsReadOnlyDirectory(int fd) {
  char path[64];
  snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  char value[16];
  if (getxattr(path, kReadOnlyAttributeName, value, sizeof value) >= 0) return true;
  return errno != ENODATA && errno != ENOTSUP;
}
