// The Windows process entry: derives WinMain's arguments itself, so that the
// executable needs no C runtime start-up code. Nothing else of that start-up
// runs: no static constructors or destructors, so program code must not need any.
#include "command_line_tail.h"
#include "system_function.h"
#include "win32.h"

namespace {

// The starter's requested show state, or the default when it asked for none.
int StartupShowState() {
  STARTUPINFOA startup;
  startup.cb = sizeof startup;
  GetStartupInfoA(&startup);
  return (startup.dwFlags & STARTF_USESHOWWINDOW) != 0 ? startup.wShowWindow : SW_SHOWDEFAULT;
}

// Libraries that system DLLs load later by bare name come from the system
// directory only, never from the program's folder. Windows without the call
// (XP, Vista, 7 before its update) keeps its usual search order.
void SearchSystemDirectoryOnly() {
  const auto set = KernelFunction<decltype(&SetDefaultDllDirectories)>("SetDefaultDllDirectories");
  if (set != nullptr) set(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

}  // namespace

// Named to the linker as the image's entry point; WinMain's result is the exit code.
extern "C" void __cdecl ProcessEntry() {
  SearchSystemDirectoryOnly();
  const char* tail = CommandLineTail(GetCommandLineA());
  const int showState = StartupShowState();
  const int exitCode =
      WinMain(GetModuleHandleA(nullptr), nullptr, const_cast<LPSTR>(tail), showState);
  ExitProcess(static_cast<UINT>(exitCode));
}
