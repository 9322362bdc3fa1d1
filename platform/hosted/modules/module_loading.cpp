// Stands for LoadLibraryA, GetModuleHandleA and GetProcAddress. The only
// library that loads is the common controls, and only by its full path in the
// system directory: a bare name or any other folder finds nothing, as a
// planted copy must not be found. kernel32 is always there, and offers the
// file, session and mitigation calls that older Windows lack.
#include <string.h>

#include <string>

#include "core/ascii.h"
#include "files/file_call_observer.h"
#include "win32.h"

namespace {

// The common controls' module handle; no image lies behind it.
const HMODULE kCommonControls = reinterpret_cast<HMODULE>(0xC0C0000);
const HMODULE kKernel = reinterpret_cast<HMODULE>(0x7C800000);

struct Export {
  const char* name;
  FARPROC address;
};

template <typename Function>
FARPROC AsFarProc(Function function) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

std::string CommonControlsPath() {
  char system[MAX_PATH];
  const UINT length = GetSystemDirectoryA(system, sizeof system);
  if (length == 0 || length >= sizeof system) return std::string();
  return std::string(system) + "\\comctl32.dll";
}

}  // namespace

HMODULE WINAPI LoadLibraryA(LPCSTR fileName) {
  const std::string path = CommonControlsPath();
  if (fileName != nullptr && !path.empty() && EqualIgnoringAsciiCase(fileName, path))
    return kCommonControls;
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName) {
  if (moduleName != nullptr && EqualIgnoringAsciiCase(moduleName, "kernel32.dll")) return kKernel;
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName) {
  const Export commonControls[] = {{"InitCommonControls", AsFarProc(&InitCommonControls)}};
  const Export kernel[] = {
      {"GetFinalPathNameByHandleA", AsFarProc(&GetFinalPathNameByHandleA)},
      {"SetFileInformationByHandle", AsFarProc(&SetFileInformationByHandle)},
      {"ProcessIdToSessionId", AsFarProc(&ProcessIdToSessionId)},
      {"SetProcessMitigationPolicy", AsFarProc(&SetProcessMitigationPolicy)},
  };
  const bool known = module == kCommonControls || module == kKernel;
  if (!known) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  const Export* first = module == kKernel ? kernel : commonControls;
  const size_t count = module == kKernel ? sizeof kernel / sizeof *kernel : 1;
  for (size_t i = 0; i < count; ++i) {
    if (strcmp(procName, first[i].name) == 0) return first[i].address;
  }
  SetLastError(ERROR_PROC_NOT_FOUND);
  return nullptr;
}

// Windows 10 22H2 takes the redirection trust policy; here no link is made by
// anyone, so the policy changes nothing. The file call observer sees it, with
// the bits asked for, in order among the file calls.
BOOL WINAPI SetProcessMitigationPolicy(PROCESS_MITIGATION_POLICY policy, LPVOID buffer,
                                       SIZE_T length) {
  if (policy != ProcessRedirectionTrustPolicy || buffer == nullptr ||
      length != sizeof(PROCESS_MITIGATION_REDIRECTION_TRUST_POLICY)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto& asked = *static_cast<const PROCESS_MITIGATION_REDIRECTION_TRUST_POLICY*>(buffer);
  const std::string bits = std::string(asked.EnforceRedirectionTrust ? " enforce" : "") +
                           (asked.AuditRedirectionTrust ? " audit" : "");
  ObserveFileCall("SetProcessMitigationPolicy", bits.c_str());
  return TRUE;
}
