// One lookup for every call found at run time: kernel32 is always loaded.
#include "kernel_function.h"

FARPROC FindKernelFunction(const char* name) {
  return GetProcAddress(GetModuleHandleA("kernel32.dll"), name);
}
