// Every entry of the registry's table of system calls passed on through a
// counter while a StagedSyscalls lives: each call has two moments, just
// before it and just after it, and at the moment chosen the process acts
// there (kills itself with SIGKILL, or plays another writer), so that a
// crash or a race is staged at a known point.
#ifndef MARLUN_TESTS_FAULTS_STAGED_SYSCALLS_H
#define MARLUN_TESTS_FAULTS_STAGED_SYSCALLS_H

#include <functional>
#include <string>
#include <vector>

#include "registry_syscall_table.h"

class StagedSyscalls : public ScopedRegistrySyscalls {
 public:
  StagedSyscalls();

  // The moments passed since counting began.
  static int Moments();
  // The calls since counting began, in order: each entry's name and the
  // names it was given, as "fstatat registry.reg".
  static const std::vector<std::string>& Calls();
  // Counts from zero again, and at the moment of that number (the first is
  // 1) runs the action, once; 0 never acts.
  static void ActAt(int moment, std::function<void()> action);
  // Counts from zero again, and kills at the moment of that number.
  static void KillAt(int moment);
};

#endif
