// The hosted modules: a module instance stands for a compiled resource file
// held in memory (the program's own is embedded in its executable).
#ifndef MARLUN_HOSTED_RESOURCE_MODULE_H
#define MARLUN_HOSTED_RESOURCE_MODULE_H

#include <stddef.h>

#include "win32.h"

// Makes a module of the resource bytes, which must outlive it. The first
// module made is the program's own, the one a null instance names.
HINSTANCE RegisterResourceModule(const unsigned char* bytes, size_t size);

// The resource bytes of a module; false for an instance that names none.
bool ModuleResources(HINSTANCE instance, const unsigned char** bytes, size_t* size);

void ForgetResourceModules();

#endif
