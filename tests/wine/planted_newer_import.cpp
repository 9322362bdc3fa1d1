// An image as a careless change would make it: marlun's own calls and one
// direct call of a function that Windows XP lacks (GetFinalPathNameByHandleA
// came with Vista), which the image check must refuse by name. It has no C
// runtime, so that every other import is one of the list's; it is only read,
// never run.
#include <windows.h>

extern "C" void WINAPI PlantedEntry() {
  char path[MAX_PATH];
  HANDLE file = CreateFileA("C:\\", FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  const DWORD length = GetFinalPathNameByHandleA(file, path, MAX_PATH, FILE_NAME_NORMALIZED);
  CloseHandle(file);
  ExitProcess(length);
}
