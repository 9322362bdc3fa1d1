// A one-shot software breakpoint: the child's system DLLs sit at the same
// addresses as the probe's, so the probe's own GetFullPathNameA address is the
// child's. The first breakpoint event is the loader's; the breakpoint goes in
// there, and comes out again when it is hit.
#include "first_row_pause.h"

namespace {

constexpr DWORD kDebugWaitMs = 20000;

struct Breakpoint {
  BYTE* address;
  BYTE original;
  bool armed;
};

bool WriteCodeByte(HANDLE process, BYTE* address, BYTE value) {
  DWORD oldProtection = 0;
  if (!VirtualProtectEx(process, address, 1, PAGE_EXECUTE_READWRITE, &oldProtection)) return false;
  SIZE_T written = 0;
  const bool ok = WriteProcessMemory(process, address, &value, 1, &written) && written == 1;
  VirtualProtectEx(process, address, 1, oldProtection, &oldProtection);
  FlushInstructionCache(process, address, 1);
  return ok;
}

bool Arm(HANDLE process, Breakpoint* breakpoint) {
  SIZE_T read = 0;
  if (!ReadProcessMemory(process, breakpoint->address, &breakpoint->original, 1, &read))
    return false;
  breakpoint->armed = WriteCodeByte(process, breakpoint->address, 0xCC);
  return breakpoint->armed;
}

// Puts the original byte back and the thread's instruction pointer on it.
bool Disarm(HANDLE process, DWORD threadId, Breakpoint* breakpoint) {
  if (!WriteCodeByte(process, breakpoint->address, breakpoint->original)) return false;
  HANDLE thread = OpenThread(THREAD_GET_CONTEXT | THREAD_SET_CONTEXT, FALSE, threadId);
  if (thread == nullptr) return false;
  CONTEXT context;
  context.ContextFlags = CONTEXT_CONTROL;
  bool ok = GetThreadContext(thread, &context) != FALSE;
  if (ok) {
    context.Eip = reinterpret_cast<DWORD>(breakpoint->address);
    ok = SetThreadContext(thread, &context) != FALSE;
  }
  CloseHandle(thread);
  breakpoint->armed = false;
  return ok;
}

void CloseEventHandles(const DEBUG_EVENT& event) {
  if (event.dwDebugEventCode == CREATE_PROCESS_DEBUG_EVENT && event.u.CreateProcessInfo.hFile)
    CloseHandle(event.u.CreateProcessInfo.hFile);
  if (event.dwDebugEventCode == LOAD_DLL_DEBUG_EVENT && event.u.LoadDll.hFile)
    CloseHandle(event.u.LoadDll.hFile);
}

}  // namespace

bool StartChild(const ChildStart& start, PROCESS_INFORMATION* child) {
  return CreateProcessA(start.application, start.commandLine, nullptr, nullptr, FALSE, 0,
                        start.environment, start.directory, start.startup, child) != FALSE;
}

bool StartHeldAtFirstDelete(const ChildStart& start, PROCESS_INFORMATION* child,
                            void (*onPause)(const PROCESS_INFORMATION& child, void* state),
                            void* state) {
  if (!CreateProcessA(start.application, start.commandLine, nullptr, nullptr, FALSE,
                      DEBUG_ONLY_THIS_PROCESS, start.environment, start.directory, start.startup,
                      child))
    return false;
  DebugSetProcessKillOnExit(FALSE);
  Breakpoint breakpoint{
      reinterpret_cast<BYTE*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetFullPathNameA")),
      0, false};
  bool loaderBreakpointSeen = false;
  DEBUG_EVENT event;
  while (WaitForDebugEvent(&event, kDebugWaitMs)) {
    CloseEventHandles(event);
    DWORD verdict = DBG_CONTINUE;
    if (event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT) {
      ContinueDebugEvent(event.dwProcessId, event.dwThreadId, verdict);
      break;
    }
    if (event.dwDebugEventCode == EXCEPTION_DEBUG_EVENT) {
      const EXCEPTION_RECORD& record = event.u.Exception.ExceptionRecord;
      const bool atBreakpoint = record.ExceptionCode == EXCEPTION_BREAKPOINT;
      if (atBreakpoint && breakpoint.armed && record.ExceptionAddress == breakpoint.address) {
        const bool disarmed = Disarm(child->hProcess, event.dwThreadId, &breakpoint);
        if (disarmed) onPause(*child, state);
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, DBG_CONTINUE);
        DebugActiveProcessStop(child->dwProcessId);
        return disarmed;
      }
      if (atBreakpoint && !loaderBreakpointSeen) {
        loaderBreakpointSeen = true;
        if (!Arm(child->hProcess, &breakpoint)) break;
      } else if (!atBreakpoint) {
        verdict = DBG_EXCEPTION_NOT_HANDLED;
      }
    }
    ContinueDebugEvent(event.dwProcessId, event.dwThreadId, verdict);
  }
  DebugActiveProcessStop(child->dwProcessId);
  return false;
}
