// The exe's version resource and application manifest.
#ifndef MARLUN_TESTS_WINE_RESOURCE_CHECK_H
#define MARLUN_TESTS_WINE_RESOURCE_CHECK_H

void CheckVersionResource(const char* exePath);
void CheckManifest(const char* exePath);

#endif
