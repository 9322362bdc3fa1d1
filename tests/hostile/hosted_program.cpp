// fork and execve with pipes for standard input and standard error.
#include "hosted_program.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

double Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec + now.tv_nsec / 1e9;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

ProgramOutcome RunProgram(const ProgramStart& start) {
  ProgramOutcome outcome;
  const std::string& program = start.program;
  const std::string& input = start.input;
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), start.arguments.begin(), start.arguments.end());
  std::vector<std::string> envp = start.environment;
  std::vector<char*> argPointers = Pointers(argv);
  std::vector<char*> envPointers = Pointers(envp);

  int in[2];
  int err[2];
  if (pipe2(in, O_CLOEXEC) != 0) return outcome;
  if (pipe2(err, O_CLOEXEC) != 0) return outcome;
  const pid_t child = fork();
  if (child < 0) return outcome;
  if (child == 0) {
    dup2(in[0], STDIN_FILENO);
    int closedPipe[2];
    if (start.standardErrorClosed && pipe(closedPipe) == 0) {
      close(closedPipe[0]);
      dup2(closedPipe[1], STDERR_FILENO);
    } else {
      dup2(err[1], STDERR_FILENO);
    }
    if (start.userId >= 0 &&
        (setgroups(0, nullptr) != 0 || setgid(start.userId) != 0 || setuid(start.userId) != 0)) {
      _exit(125);
    }
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    if (null > STDERR_FILENO) close(null);
    if (!start.workingDirectory.empty() && chdir(start.workingDirectory.c_str()) != 0) _exit(126);
    if (start.outputAndErrorClosed) {
      close(STDOUT_FILENO);
      close(STDERR_FILENO);
    }
    const struct rlimit limit = {static_cast<rlim_t>(start.descriptorLimit),
                                 static_cast<rlim_t>(start.descriptorLimit)};
    if (start.descriptorLimit >= 0 && setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(124);
    execve(program.c_str(), argPointers.data(), envPointers.data());
    _exit(127);
  }
  outcome.started = true;
  close(in[0]);
  close(err[1]);
  signal(SIGPIPE, SIG_IGN);
  if (!input.empty() && write(in[1], input.data(), input.size()) < 0) {
    // The child may have gone already; its exit status tells.
  }
  close(in[1]);

  const double deadline = Now() + start.timeoutSeconds;
  char chunk[4096];
  for (;;) {
    const double left = deadline - Now();
    if (left <= 0) break;
    pollfd wait = {err[0], POLLIN, 0};
    if (poll(&wait, 1, static_cast<int>(left * 1000) + 1) <= 0) continue;
    const ssize_t got = read(err[0], chunk, sizeof chunk);
    if (got <= 0) break;
    outcome.standardError.append(chunk, static_cast<size_t>(got));
  }
  close(err[0]);

  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (Now() >= deadline) {
      outcome.timedOut = true;
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      break;
    }
    usleep(10000);
  }
  if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  return outcome;
}
