// Each staged call counts itself, runs the staged action or failure, checks
// the handle it is given and then asks the stand-in.
#include "staged_walk_calls.h"

#include <string.h>

namespace {

WalkStage* g_stage = nullptr;

// Counts a call; true when it must fail.
bool Staged(const std::string& entry) {
  WalkStage& stage = *g_stage;
  ++stage.calls;
  stage.log.push_back(entry);
  if (stage.actAt == stage.calls && stage.act) stage.act();
  return stage.failAt == stage.calls;
}

void CheckHeld(HANDLE handle) {
  if (g_stage->open.count(handle) == 0) g_stage->foreignHandle = true;
}

DWORD WINAPI StagedFullPath(LPCSTR name, DWORD size, LPSTR buffer, LPSTR* part) {
  if (Staged("GetFullPathNameA")) return 0;
  return GetFullPathNameA(name, size, buffer, part);
}

HANDLE WINAPI StagedCreate(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                           DWORD disposition, DWORD flags, HANDLE templateFile) {
  if (Staged(std::string("CreateFileA ") + name)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  const HANDLE handle =
      CreateFileA(name, access, share, security, disposition, flags, templateFile);
  if (handle != INVALID_HANDLE_VALUE) g_stage->open.insert(handle);
  return handle;
}

DWORD WINAPI StagedFinalPath(HANDLE handle, LPSTR buffer, DWORD size, DWORD flags) {
  CheckHeld(handle);
  if (Staged("GetFinalPathNameByHandleA")) return 0;
  const std::string before(buffer, strnlen(buffer, size));
  const DWORD length = GetFinalPathNameByHandleA(handle, buffer, size, flags);
  const auto instead = g_stage->realPaths.find(std::string(buffer, length < size ? length : 0));
  if (instead == g_stage->realPaths.end()) return length;
  // A real path too long for the buffer leaves the buffer as it was.
  if (instead->second.size() >= size) {
    before.copy(buffer, before.size());
    buffer[before.size()] = '\0';
    return static_cast<DWORD>(instead->second.size() + 1);
  }
  instead->second.copy(buffer, instead->second.size());
  buffer[instead->second.size()] = '\0';
  return static_cast<DWORD>(instead->second.size());
}

BOOL WINAPI StagedInformation(HANDLE handle, LPBY_HANDLE_FILE_INFORMATION info) {
  CheckHeld(handle);
  if (Staged("GetFileInformationByHandle")) return FALSE;
  return GetFileInformationByHandle(handle, info);
}

BOOL WINAPI StagedSetInformation(HANDLE handle, FILE_INFO_BY_HANDLE_CLASS infoClass, LPVOID info,
                                 DWORD size) {
  CheckHeld(handle);
  if (Staged("SetFileInformationByHandle")) return FALSE;
  return SetFileInformationByHandle(handle, infoClass, info, size);
}

BOOL WINAPI StagedClose(HANDLE handle) {
  CheckHeld(handle);
  g_stage->open.erase(handle);
  Staged("CloseHandle");
  return CloseHandle(handle);  // a handle is let go even when the call is said to fail
}

}  // namespace

ScopedWalkStage::ScopedWalkStage(WalkStage& stage) { g_stage = &stage; }
ScopedWalkStage::~ScopedWalkStage() { g_stage = nullptr; }

WalkCalls StagedWalkCalls(CharNextFunction next) {
  WalkCalls calls;
  calls.getFullPathName = StagedFullPath;
  calls.createFile = StagedCreate;
  calls.getFinalPathName = StagedFinalPath;
  calls.getFileInformation = StagedInformation;
  calls.setFileInformation = StagedSetInformation;
  calls.closeHandle = StagedClose;
  calls.charNext = next;
  return calls;
}
