// Runs a body in a forked child and waits for it: its exit status, or minus
// the signal that ended it. A child that must not hang the test can set an
// alarm in its body. Or runs one test of this test program in a fresh
// process (a new program, not a fork: nothing of this process's state).
#ifndef MARLUN_TESTS_CHILD_PROCESS_H
#define MARLUN_TESTS_CHILD_PROCESS_H

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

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

// Runs the test of that full name (a disabled one too) in a fresh process of
// this program; what it writes to the descriptor captured (standard output
// or standard error) comes back, the other is dropped. *status as above.
inline std::string RunTestInFreshProcess(const std::string& test, int captured, int* status) {
  int output[2];
  if (pipe(output) != 0) return std::string();
  const std::string filter = "--gtest_filter=" + test;
  const pid_t child = fork();
  if (child == 0) {
    dup2(output[1], captured);
    close(captured == STDOUT_FILENO ? STDERR_FILENO : STDOUT_FILENO);
    execl("/proc/self/exe", "test-in-fresh-process", filter.c_str(),
          "--gtest_also_run_disabled_tests", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(output[1]);
  std::string text;
  char chunk[512];
  for (ssize_t got; (got = read(output[0], chunk, sizeof chunk)) > 0;) {
    text.append(chunk, static_cast<size_t>(got));
  }
  close(output[0]);
  *status = WaitForChild(child);
  return text;
}

#endif
