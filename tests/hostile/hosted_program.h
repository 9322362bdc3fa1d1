// Runs the hosted program as a child process: its own environment, the given
// bytes on standard input (then end of input), a time limit.
#ifndef MARLUN_TESTS_HOSTILE_HOSTED_PROGRAM_H
#define MARLUN_TESTS_HOSTILE_HOSTED_PROGRAM_H

#include <string>
#include <vector>

struct ProgramOutcome {
  bool started = false;
  bool timedOut = false;  // killed at the time limit
  int exitCode = -1;      // -1 unless it exited normally
  int signal = 0;         // the signal that ended it, if any
  std::string standardError;
};

struct ProgramStart {
  std::string program;
  std::vector<std::string> arguments;
  std::vector<std::string> environment;  // "NAME=value"; nothing else of ours is passed on
  std::string workingDirectory;          // empty: ours
  std::string input;                     // written to standard input, which then ends
  int timeoutSeconds = 30;
  int userId = -1;                    // >= 0: run as that user and group (we are root)
  bool standardErrorClosed = false;   // a pipe whose reading end is already closed
  bool outputAndErrorClosed = false;  // standard output and error not open at all (>&- 2>&-)
  int descriptorLimit = -1;           // >= 0: RLIMIT_NOFILE for the program
};

ProgramOutcome RunProgram(const ProgramStart& start);

#endif
