// kernel32 calls that older Windows lacks, found at run time so that the
// program still starts there.
#ifndef MARLUN_REMOVAL_KERNEL_FUNCTION_H
#define MARLUN_REMOVAL_KERNEL_FUNCTION_H

#include "win32.h"

// The address of kernel32's export of that name, or null where there is none.
FARPROC FindKernelFunction(const char* name);

// The same, as a pointer of the call's own type: KernelFunction<decltype(&Call)>("Call").
template <typename Function>
Function KernelFunction(const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void(WINAPI*)()>(FindKernelFunction(name)));
}

#endif
