// Runs a body in a forked child and waits for it: its exit status, or minus
// the signal that ended it. A child that must not hang the test can set an
// alarm in its body.
#ifndef MARLUN_TESTS_CHILD_PROCESS_H
#define MARLUN_TESTS_CHILD_PROCESS_H

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

template <typename Body>
pid_t StartInChild(Body body) {
  const pid_t child = fork();
  if (child == 0) _exit(body());
  return child;
}

inline int WaitForChild(pid_t child) {
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1000;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

template <typename Body>
int RunInChild(Body body) {
  return WaitForChild(StartInChild(body));
}

#endif
