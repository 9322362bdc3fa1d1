// A comctl32.dll as someone might plant it beside marlun.exe: when any process
// loads it, it leaves a marker file naming that process, so the runner can
// tell that it was loaded. It exports InitCommonControls, so that a program
// that binds to it still starts.
#include <windows.h>

extern "C" __declspec(dllexport) void WINAPI InitCommonControls() {}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  char loader[MAX_PATH] = "";
  const DWORD length = GetModuleFileNameA(nullptr, loader, sizeof loader);
  HANDLE marker = CreateFileA("C:\\planted-comctl32-loaded.txt", GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (marker != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    WriteFile(marker, loader, length, &written, nullptr);
    CloseHandle(marker);
  }
  return TRUE;
}
