// Stands for the Windows process start-up: refuses to run without a machine
// folder, builds the command line from the arguments, installs the terminal
// screen (or standard input's key bytes) and calls the program's WinMain.
#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "command_line_tail.h"
#include "core/machine_root.h"
#include "embedded_resources.h"
#include "modules/resource_module.h"
#include "terminal/stdin_keys.h"
#include "terminal/terminal_screen.h"
#include "win32.h"
#include "windowing/windowing_host.h"

namespace {

constexpr int kNoMachineStatus = 2;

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

}  // namespace

int main(int argc, char** argv) {
  if (MachineRoot() == nullptr) {
    fputs("marlun: MARLUN_MACHINE is not set; it must name the machine folder to work on\n",
          stderr);
    return kNoMachineStatus;
  }
  const std::string commandLine = BuildCommandLine(argc, argv);
  const char* tail = CommandLineTail(commandLine.c_str());
  std::vector<char> tailBuffer(tail, tail + std::char_traits<char>::length(tail) + 1);

  const HINSTANCE instance = RegisterResourceModule(kEmbeddedResources, kEmbeddedResourcesSize);
  const bool terminal = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
  const WindowingHost* screen = terminal ? StartTerminalScreen() : nullptr;
  SetWindowingHost(screen != nullptr ? screen : StdinKeyHost());

  const int exitCode = WinMain(instance, nullptr, tailBuffer.data(), SW_SHOWDEFAULT);
  SetWindowingHost(nullptr);
  StopTerminalScreen();
  return exitCode;
}
