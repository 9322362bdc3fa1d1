// The program's compiled resource file (resources/marlun.rc through llvm-rc),
// embedded in the hosted executable as the Windows build carries it in marlun.exe.
#ifndef MARLUN_HOSTED_EMBEDDED_RESOURCES_H
#define MARLUN_HOSTED_EMBEDDED_RESOURCES_H

#include <stddef.h>

extern const unsigned char kEmbeddedResources[];
extern const size_t kEmbeddedResourcesSize;

#endif
