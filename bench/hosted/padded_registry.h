// registry.reg texts of a chosen size for the hosted benchmarks.
#ifndef MARLUN_BENCH_PADDED_REGISTRY_H
#define MARLUN_BENCH_PADDED_REGISTRY_H

#include <stddef.h>

#include <string>

// A registry.reg of about `bytes` bytes: another vendor's keys first and the
// package's Uninstall entry last, so that every lookup passes the whole file.
std::string RegistryOfSize(size_t bytes);

#endif
