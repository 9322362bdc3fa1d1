// One look-up for every kernel32 call found at run time: kernel32 is always loaded.
#include "system_function.h"

FARPROC FindKernelFunction(const char* name) {
  return GetProcAddress(GetModuleHandleA("kernel32.dll"), name);
}
