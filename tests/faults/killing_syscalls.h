// Every entry of the registry's table of system calls passed on through a
// counter while a KillingSyscalls lives: each call has two moments, just
// before it and just after it, and the process kills itself with SIGKILL at
// the moment chosen, so that a crash is staged at a known point.
#ifndef MARLUN_TESTS_FAULTS_KILLING_SYSCALLS_H
#define MARLUN_TESTS_FAULTS_KILLING_SYSCALLS_H

#include "registry_syscall_table.h"

class KillingSyscalls : public ScopedRegistrySyscalls {
 public:
  KillingSyscalls();

  // The moments passed since the table was put in place.
  static int Moments();
  // Counts from zero again, and kills at the moment of that number (the
  // first is 1); 0 never kills.
  static void KillAt(int moment);
};

#endif
