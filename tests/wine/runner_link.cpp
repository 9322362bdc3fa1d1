// A line protocol over the probe's standard streams, which the runner holds
// as the two ends of a coprocess.
#include "runner_link.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

bool AskRunner(const char* format, ...) {
  char request[300];
  va_list args;
  va_start(args, format);
  std::vsnprintf(request, sizeof request, format, args);
  va_end(args);
  std::printf("ask %s\n", request);
  std::fflush(stdout);
  char answer[100];
  if (std::fgets(answer, sizeof answer, stdin) == nullptr) return false;
  return std::strncmp(answer, "done", 4) == 0;
}
