// Machine folder lookup for every hosted service.
#include "core/machine_root.h"

#include <stdlib.h>

const char* MachineRoot() {
  const char* root = getenv("MARLUN_MACHINE");
  return root != nullptr && root[0] != '\0' ? root : nullptr;
}
