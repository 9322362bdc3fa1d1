// Stands for the Windows process start-up: refuses to run without a usable
// machine folder, builds the command line from the arguments, installs the
// terminal screen (or standard input's key bytes) and calls the program's
// WinMain.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "command_line_tail.h"
#include "core/host_shortfall.h"
#include "core/machine_root.h"
#include "core/message_text.h"
#include "embedded_resources.h"
#include "modules/resource_module.h"
#include "terminal/stdin_keys.h"
#include "terminal/terminal_screen.h"
#include "win32.h"
#include "windowing/windowing_host.h"

namespace {

constexpr int kNoMachineStatus = 2;
constexpr int kUncheckedRowsStatus = 4;

// Standard input, output and error closed at start are opened on /dev/null
// before anything else is opened, so that no file of ours takes their
// numbers and receives the program's messages. False when that can't be.
bool OpenClosedStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    const int opened = open("/dev/null", O_RDWR | O_NOCTTY);
    if (opened != fd) return false;
  }
  return true;
}

// A signal mask inherited from the parent must not keep the breaks of our
// leases (SIGIO for the registry's, SIGURG for the in-use probe's) from
// being answered: another program's open would wait for them.
void UnblockLeaseBreakSignals() {
  sigset_t breaks;
  sigemptyset(&breaks);
  sigaddset(&breaks, SIGIO);
  sigaddset(&breaks, SIGURG);
  sigprocmask(SIG_UNBLOCK, &breaks, nullptr);
}

// The one line for a run in which the host kept rows from being checked
// (they were refused); at every end of the process, status 3's too.
void SayIfRowsWentUnchecked() {
  if (!AnyUncheckedRow()) return;
  fprintf(stderr,
          "marlun: some rows could not be checked on this host (out of descriptors or memory, "
          "or /proc unreadable) and were left in place\n");
}

// The program's name, quoted when it holds blanks, then the arguments
// joined by single spaces.
std::string BuildCommandLine(int argc, char** argv) {
  std::string name;
  bool blanks = false;
  for (const char* p = argc > 0 && argv[0] != nullptr ? argv[0] : "marlun"; *p != '\0'; ++p) {
    if (*p == '"') continue;  // Windows names hold no quotes
    if (static_cast<unsigned char>(*p) <= 32) blanks = true;
    name += *p;
  }
  std::string commandLine = blanks || name.empty() ? "\"" + name + "\"" : name;
  for (int i = 1; i < argc; ++i) {
    commandLine += ' ';
    commandLine += argv[i];
  }
  return commandLine;
}

// Windows answers a write past a size limit with an error, not a signal: a
// registry change that can't be written fails its call instead.
void IgnoreFileSizeSignal() { signal(SIGXFSZ, SIG_IGN); }

// The windowing host: the terminal screen when both ends are a terminal it
// can draw on, standard input's key bytes otherwise.
const WindowingHost* StartWindowingHost() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return StdinKeyHost();
  if (const WindowingHost* screen = StartTerminalScreen()) return screen;
  const char* term = getenv("TERM");
  char which[96] = "TERM is unset";
  if (term != nullptr && term[0] != '\0') {
    char shown[80];
    EscapeForMessage(term, shown, sizeof shown);
    snprintf(which, sizeof which, "TERM=%s", shown);
  }
  fprintf(stderr,
          "marlun: can't draw on this terminal (%s); keys are read from standard input without "
          "a screen\n",
          which);
  return StdinKeyHost();
}

// As on Windows, a write to a pipe no one reads fails and the program goes
// on: its documented status stays, instead of death by SIGPIPE.
void IgnoreBrokenPipeSignal() { signal(SIGPIPE, SIG_IGN); }

}  // namespace

int main(int argc, char** argv) {
  if (!OpenClosedStandardStreams()) return kNoMachineStatus;
  UnblockLeaseBreakSignals();
  IgnoreBrokenPipeSignal();
  if (const char* problem = MachineRootProblem()) {
    fprintf(stderr, "marlun: %s\n", problem);
    return kNoMachineStatus;
  }
  IgnoreFileSizeSignal();
  atexit(SayIfRowsWentUnchecked);
  const std::string commandLine = BuildCommandLine(argc, argv);
  const char* tail = CommandLineTail(commandLine.c_str());
  std::vector<char> tailBuffer(tail, tail + std::char_traits<char>::length(tail) + 1);

  const HINSTANCE instance = RegisterResourceModule(kEmbeddedResources, kEmbeddedResourcesSize);
  SetWindowingHost(StartWindowingHost());

  const int exitCode = WinMain(instance, nullptr, tailBuffer.data(), SW_SHOWDEFAULT);
  SetWindowingHost(nullptr);
  StopTerminalScreen();
  return exitCode == 0 && AnyUncheckedRow() ? kUncheckedRowsStatus : exitCode;
}
