// Benchmark probe, run under Wine: installs the marlith package, starts an
// uninstaller on it and times how long the removal takes, run by run.
//
//   probe.exe RUNS INSTALL_DIR MARLUN_EXE [NSIS_EXE]
//
// Before every timed start the package is installed afresh, with the
// uninstaller under test copied in as INSTALL_DIR\marlun.exe, and started
// from there. marlun is done when its OK button becomes enabled (it is then
// closed with OK and must exit 0); the NSIS uninstaller is started silently
// in place (/S _?=INSTALL_DIR) and is done when it exits. One line per timed
// start: "<name> <run> <milliseconds> <entries left>".
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "package_items.h"

namespace {

const char kPackageKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\marlith";
const char kCaption[] = "Uninstall MARLITH";
const DWORD kTimeoutMs = 20000;

// The uninstaller's own file, copied in apart from the package's other items.
const char kUninstallerName[] = "marlun.exe";

[[noreturn]] void Fail(const char* what, const char* detail) {
  fprintf(stderr, "probe: %s: %s (error %lu)\n", what, detail, GetLastError());
  fflush(stdout);
  ExitProcess(1);
}

void JoinPath(char (&out)[MAX_PATH], const char* dir, const char* name) {
  if (snprintf(out, sizeof out, "%s\\%s", dir, name) >= static_cast<int>(sizeof out)) {
    Fail("path too long", name);
  }
}

// An item of the package below dir, a directory's without its trailing backslash.
void ItemPath(char (&out)[MAX_PATH], const char* dir, const char* item) {
  JoinPath(out, dir, item);
  if (IsPackageDirectory(item)) out[strlen(out) - 1] = '\0';
}

void ShortcutPath(char (&out)[MAX_PATH]) {
  char profile[MAX_PATH];
  const DWORD length = GetEnvironmentVariableA("USERPROFILE", profile, sizeof profile);
  if (length == 0 || length >= sizeof profile) Fail("USERPROFILE", "unset or too long");
  char desktop[MAX_PATH];
  JoinPath(desktop, profile, "Desktop");
  CreateDirectoryA(desktop, nullptr);
  JoinPath(out, desktop, "marlith.lnk");
}

void WriteSmallFile(const char* path, DWORD size) {
  static char contents[4096];
  if (size > sizeof contents) Fail("file too large", path);
  HANDLE file =
      CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) Fail("create file", path);
  DWORD written = 0;
  const bool ok = WriteFile(file, contents, size, &written, nullptr) && written == size;
  CloseHandle(file);
  if (!ok) Fail("write file", path);
}

void InstallRegistryEntry(const char* installDir) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kPackageKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    Fail("create key", kPackageKey);
  }
  char command[2 * MAX_PATH];
  snprintf(command, sizeof command, "%s\\marlun.exe %s", installDir, installDir);
  const char name[] = "MARLITH";
  RegSetValueExA(key, "UninstallString", 0, REG_SZ, reinterpret_cast<const BYTE*>(command),
                 static_cast<DWORD>(strlen(command) + 1));
  RegSetValueExA(key, "DisplayName", 0, REG_SZ, reinterpret_cast<const BYTE*>(name), sizeof name);
  RegCloseKey(key);
}

// Creates dir and the directories above it that are missing.
void CreateDirectories(const char* dir) {
  char prefix[MAX_PATH];
  JoinPath(prefix, dir, "");
  // Past the drive's root ("C:\"), each backslash ends a directory to create.
  for (char* p = prefix + (strlen(prefix) > 3 ? 3 : 0); *p != '\0'; ++p) {
    if (*p != '\\') continue;
    *p = '\0';
    CreateDirectoryA(prefix, nullptr);
    *p = '\\';
  }
}

// Lays the package out as its installer would, with uninstaller as marlun.exe.
void InstallPackage(const char* installDir, const char* uninstaller) {
  CreateDirectories(installDir);
  char path[MAX_PATH];
  for (const char* item : kPackageItems) {
    if (IsPackageDirectory(item)) {
      ItemPath(path, installDir, item);
      CreateDirectoryA(path, nullptr);
    }
  }
  for (const char* item : kPackageItems) {
    if (!IsPackageDirectory(item) && strcmp(item, kUninstallerName) != 0) {
      ItemPath(path, installDir, item);
      WriteSmallFile(path, 4096);
    }
  }
  JoinPath(path, installDir, kUninstallerName);
  if (!CopyFileA(uninstaller, path, FALSE)) Fail("copy uninstaller", uninstaller);
  ShortcutPath(path);
  WriteSmallFile(path, 512);
  InstallRegistryEntry(installDir);
}

bool Exists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// How many of the package's 51 entries are still there (its 53 removals
// name two files twice): the key, its two values, files, directories and the
// shortcut.
int EntriesLeft(const char* installDir) {
  int left = 0;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kPackageKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    left += 1;
    left += RegQueryValueExA(key, "UninstallString", nullptr, nullptr, nullptr, nullptr) ==
            ERROR_SUCCESS;
    left +=
        RegQueryValueExA(key, "DisplayName", nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
  }
  char path[MAX_PATH];
  for (const char* item : kPackageItems) {
    ItemPath(path, installDir, item);
    left += Exists(path);
  }
  left += Exists(installDir);
  ShortcutPath(path);
  left += Exists(path);
  return left;
}

// Removes what an uninstaller leaves of itself, so every run starts clean.
void ClearLeftovers(const char* installDir) {
  char path[MAX_PATH];
  JoinPath(path, installDir, "marlun.exe");
  for (int attempt = 0; Exists(path) && attempt < 100; ++attempt) {
    if (!DeleteFileA(path)) Sleep(10);
  }
  RemoveDirectoryA(installDir);
}

struct Timer {
  LARGE_INTEGER start;
  LARGE_INTEGER frequency;
};

Timer StartTimer() {
  Timer timer;
  QueryPerformanceFrequency(&timer.frequency);
  QueryPerformanceCounter(&timer.start);
  return timer;
}

double ElapsedMs(const Timer& timer) {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return 1000.0 * static_cast<double>(now.QuadPart - timer.start.QuadPart) /
         static_cast<double>(timer.frequency.QuadPart);
}

PROCESS_INFORMATION Start(char* commandLine) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    Fail("start", commandLine);
  }
  return process;
}

DWORD FinishProcess(const PROCESS_INFORMATION& process, const char* name) {
  if (WaitForSingleObject(process.hProcess, kTimeoutMs) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 99);
    Fail("did not exit", name);
  }
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

BOOL CALLBACK TakeDialog(HWND window, LPARAM found) {
  if (GetDlgItem(window, IDOK) == nullptr) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

HWND ThreadDialog(DWORD threadId) {
  HWND dialog = nullptr;
  EnumThreadWindows(threadId, TakeDialog, reinterpret_cast<LPARAM>(&dialog));
  return dialog;
}

// Polls the started marlun until its OK button is enabled; returns the dialog.
// The dialog is looked up only until it is found, to keep polling light.
HWND WaitUntilOkEnabled(const PROCESS_INFORMATION& process, const Timer& timer) {
  HWND dialog = nullptr;
  HWND ok = nullptr;
  for (;;) {
    if (ok == nullptr) {
      dialog = ThreadDialog(process.dwThreadId);
      ok = dialog != nullptr ? GetDlgItem(dialog, IDOK) : nullptr;
    }
    if (ok != nullptr && IsWindowEnabled(ok)) return dialog;
    if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) Fail("marlun", "exited early");
    if (ElapsedMs(timer) > kTimeoutMs) Fail("marlun", "OK never became enabled");
    Sleep(1);
  }
}

double TimeMarlun(const char* installDir) {
  char commandLine[3 * MAX_PATH];
  snprintf(commandLine, sizeof commandLine, "\"%s\\marlun.exe\" %s", installDir, installDir);
  const Timer timer = StartTimer();
  const PROCESS_INFORMATION process = Start(commandLine);
  const HWND dialog = WaitUntilOkEnabled(process, timer);
  const double elapsed = ElapsedMs(timer);

  char caption[64] = "";
  GetWindowTextA(dialog, caption, sizeof caption);
  if (strcmp(caption, kCaption) != 0) Fail("marlun caption", caption);
  PostMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
  if (FinishProcess(process, "marlun") != 0) Fail("marlun", "exit code not 0");
  return elapsed;
}

// Starts the NSIS uninstaller silently and in place.
double TimeNsis(const char* installDir) {
  char commandLine[3 * MAX_PATH];
  snprintf(commandLine, sizeof commandLine, "\"%s\\marlun.exe\" /S _?=%s", installDir, installDir);
  const Timer timer = StartTimer();
  const PROCESS_INFORMATION process = Start(commandLine);
  const DWORD code = FinishProcess(process, "nsis");
  const double elapsed = ElapsedMs(timer);
  if (code != 0) Fail("nsis", "exit code not 0");
  return elapsed;
}

struct Contender {
  const char* name;
  double (*time)(const char* installDir);
  const char* uninstaller;
};

// One timed start: install, time, count what is left, clear the leftovers.
void Measure(const Contender& contender, int run, const char* installDir) {
  InstallPackage(installDir, contender.uninstaller);
  const double elapsed = contender.time(installDir);
  printf("%s %d %.3f %d\n", contender.name, run, elapsed, EntriesLeft(installDir));
  fflush(stdout);
  ClearLeftovers(installDir);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: probe.exe RUNS INSTALL_DIR MARLUN_EXE [NSIS_EXE]\n");
    return 2;
  }
  const int runs = atoi(argv[1]);
  const char* installDir = argv[2];
  const Contender contenders[] = {
      {"marlun", TimeMarlun, argv[3]},
      {"nsis", TimeNsis, argc > 4 ? argv[4] : nullptr},
  };
  const int count = argc > 4 ? 2 : 1;
  for (int run = 1; run <= runs; ++run) {
    // Each run starts with the next one, so that none always meets a warmer cache.
    for (int i = 0; i < count; ++i) {
      Measure(contenders[(run - 1 + i) % count], run, installDir);
    }
  }
  return 0;
}
