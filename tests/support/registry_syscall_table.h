// The registry's table of system calls replaced for a scope: a test sets the
// entries it fakes and the whole table is put back when the scope ends.
#ifndef MARLUN_TESTS_REGISTRY_SYSCALL_TABLE_H
#define MARLUN_TESTS_REGISTRY_SYSCALL_TABLE_H

#include "registry/registry_syscalls.h"

class ScopedRegistrySyscalls {
 public:
  ScopedRegistrySyscalls() : saved_(g_registrySyscalls) {}
  ~ScopedRegistrySyscalls() { g_registrySyscalls = saved_; }
  ScopedRegistrySyscalls(const ScopedRegistrySyscalls&) = delete;
  ScopedRegistrySyscalls& operator=(const ScopedRegistrySyscalls&) = delete;

  // The system's own calls, for a fake that passes some calls on.
  const RegistrySyscalls& Real() const { return saved_; }

 private:
  RegistrySyscalls saved_;
};

#endif
