// Calls found at run time, so that the program still starts on the Windows
// versions that lack them: kernel32's newer calls, and the calls of a library
// loaded by its full path.
#ifndef MARLUN_PLATFORM_SYSTEM_FUNCTION_H
#define MARLUN_PLATFORM_SYSTEM_FUNCTION_H

#include "win32.h"

// The address of kernel32's export of that name, or null where there is none.
FARPROC FindKernelFunction(const char* name);

// A found address as a pointer of the call's own type, or null.
template <typename Function>
Function AsSystemFunction(FARPROC found) {
  return reinterpret_cast<Function>(reinterpret_cast<void(WINAPI*)()>(found));
}

// kernel32's call of that name: KernelFunction<decltype(&Call)>("Call").
template <typename Function>
Function KernelFunction(const char* name) {
  return AsSystemFunction<Function>(FindKernelFunction(name));
}

// The loaded module's call of that name: ModuleFunction<decltype(&Call)>(module, "Call").
template <typename Function>
Function ModuleFunction(HMODULE module, const char* name) {
  return AsSystemFunction<Function>(GetProcAddress(module, name));
}

#endif
