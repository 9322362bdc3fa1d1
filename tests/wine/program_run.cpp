// One run of marlun.exe watched from outside: started as a user's shell or
// a service would start it, its dialog found and checked, OK pressed, its
// end and exit code checked. Shared by the probe and the scenarios program.
// clang-format off
#include <windows.h>
#include <commctrl.h>  // needs windows.h first
// clang-format on

#include "program_run.h"

#include <string>

#include "first_row_pause.h"
#include "live_dialog.h"
#include "message_flood.h"
#include "probe_report.h"
#include "resource_check.h"
#include "runner_link.h"
#include "scaled_layout.h"
#include "template_check.h"
#include "unseen_station.h"

namespace {

constexpr DWORD kDialogTimeoutMs = 20000;
constexpr DWORD kSettleMs = 400;            // time for the program to act on an input
constexpr DWORD kEndsByItselfMs = 5000;     // where no one sees the dialog, from the first file row
constexpr DWORD kFloodMs = 10000;           // how long a flood lasts, from the first file row
constexpr DWORD kRowsDuringFloodMs = 5000;  // OK enabled this soon while the flood goes on

// The runner's xdotool moves the real pointer and clicks there.
bool ClickAt(POINT point) { return AskRunner("click %ld %ld", point.x, point.y); }

// While the run is held at its first file row: the dialog is up, OK is
// disabled, and every way of closing it is queued for the run to meet.
void QueueCloseAttemptsDuringRun(const PROCESS_INFORMATION& child) {
  LiveDialog dialog;
  if (!Check(FindLiveDialog(child.dwProcessId, 2000, &dialog),
             "held at the first file row: dialog shown", "no visible dialog"))
    return;
  Check(!IsWindowEnabled(dialog.ok), "held at the first file row: OK disabled", "enabled");
  PostMessageA(dialog.dialog, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
  PostMessageA(dialog.dialog, WM_KEYUP, VK_ESCAPE, 0xC0010001);
  PostMessageA(dialog.dialog, WM_CLOSE, 0, 0);
  PostMessageA(dialog.dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  Check(AskRunner("key Escape") && AskRunner("key alt+F4") && ClickAt(CentreOf(dialog.ok)) &&
            ClickAt(CloseButtonPoint(dialog.dialog)),
        "held at the first file row: real Escape, Alt+F4, clicks on OK and the close button queued",
        "the runner did not answer");
}

// Held at the first file row on a station no one sees: the dialog is there
// all the same, shown, with OK disabled.
void CheckDialogOnUnseenDesktop(const PROCESS_INFORMATION& child, const UnseenDesktop& unseen) {
  LiveDialog dialog;
  if (!Check(FindLiveDialog(child.dwProcessId, 2000, &dialog, unseen.desktop),
             "held at the first file row: dialog shown on the unseen desktop", "no visible dialog"))
    return;
  Check(!IsWindowEnabled(dialog.ok), "held at the first file row: OK disabled", "enabled");
}

// Held at the first file row after a hidden start: the dialog is there, not
// visible, with OK disabled.
void CheckHiddenDialog(const PROCESS_INFORMATION& child) {
  LiveDialog dialog;
  if (!Check(FindLiveDialog(child.dwProcessId, 2000, &dialog, nullptr, false),
             "held at the first file row: dialog created", "no dialog"))
    return;
  Check(!IsWindowVisible(dialog.dialog), "held at the first file row: dialog not visible",
        "visible");
  Check(!IsWindowEnabled(dialog.ok), "held at the first file row: OK disabled", "enabled");
}

struct FirstRowState {
  const ProbeOptions* options;
  const UnseenDesktop* unseen;
  MessageFlood* flood;
};

// What the probe does while the run is held at its first file row: the
// scenario's checks, then the flood, which so runs while the other rows do.
void AtFirstFileRow(const PROCESS_INFORMATION& child, void* state) {
  const FirstRowState& at = *static_cast<FirstRowState*>(state);
  if (at.options->unseen) {
    CheckDialogOnUnseenDesktop(child, *at.unseen);
  } else if (at.options->mode == "hidden") {
    CheckHiddenDialog(child);
  } else if (at.options->full) {
    QueueCloseAttemptsDuringRun(child);
  }
  if (at.options->flood)
    Check(StartMessageFlood(child.dwThreadId, kFloodMs, at.flood),
          "a thread of the probe's posts to the program's thread without pause", "error %lu",
          GetLastError());
}

// One way of closing the dialog after the run; none of them may end it.
void TryToClose(const LiveDialog& dialog, const PROCESS_INFORMATION& child, const char* what,
                bool delivered) {
  const bool running = StillRunning(child.hProcess, kSettleMs);
  Check(delivered && running && IsWindow(dialog.dialog), what, "%s",
        !delivered ? "input not delivered" : "the program ended");
}

void TryAllWaysToCloseAfterRun(const LiveDialog& dialog, const PROCESS_INFORMATION& child) {
  TryToClose(dialog, child, "after the run: Escape key leaves it running", AskRunner("key Escape"));
  TryToClose(dialog, child, "after the run: Alt+F4 leaves it running", AskRunner("key alt+F4"));
  TryToClose(dialog, child, "after the run: WM_CLOSE leaves it running",
             PostMessageA(dialog.dialog, WM_CLOSE, 0, 0) != FALSE);
  TryToClose(dialog, child, "after the run: WM_SYSCOMMAND SC_CLOSE leaves it running",
             PostMessageA(dialog.dialog, WM_SYSCOMMAND, SC_CLOSE, 0) != FALSE);

  const POINT close = CloseButtonPoint(dialog.dialog);
  DWORD_PTR hit = 0;
  SendMessageTimeoutA(dialog.dialog, WM_NCHITTEST, 0, MAKELPARAM(close.x, close.y),
                      SMTO_ABORTIFHUNG, 3000, &hit);
  Check(hit == HTCLOSE, "the caption's close button is where the probe clicks", "hit test %lu",
        static_cast<unsigned long>(hit));
  TryToClose(dialog, child,
             "after the run: a click on the caption's close button leaves it running",
             ClickAt(close));

  const bool asked = AskRunner("key alt+space");
  GUITHREADINFO info;
  info.cbSize = sizeof info;
  bool menuOpen = false;
  for (int i = 0; i < 100 && !menuOpen; ++i, Sleep(20))
    menuOpen = GetGUIThreadInfo(child.dwThreadId, &info) && (info.flags & GUI_INMENUMODE) != 0;
  Check(asked && menuOpen, "after the run: Alt+Space opens the system menu", "no menu mode");
  TryToClose(dialog, child, "after the run: Close chosen from the system menu leaves it running",
             AskRunner("key c"));
  Check(FocusedWindow(child.dwThreadId) == dialog.ok, "after the close attempts: focus back on OK",
        "focus %p", static_cast<void*>(FocusedWindow(child.dwThreadId)));
}

bool PressOk(const std::string& how, const LiveDialog& dialog) {
  if (how == "click") return ClickAt(CentreOf(dialog.ok));
  if (how == "enter") return AskRunner("key Return");
  if (how == "space") return AskRunner("key space");
  if (how == "bm_click") {
    DWORD_PTR ignored = 0;
    return SendMessageTimeoutA(dialog.ok, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 3000, &ignored) != 0;
  }
  return false;
}

void CheckFinishedDialog(const ProbeOptions& options, const LiveDialog& dialog,
                         const PROCESS_INFORMATION& child) {
  const int position = BarPosition(dialog.bar);
  Check(position == 100, "bar at 100 once OK is enabled", "PBM_GETPOS %d", position);
  char text[64] = "";
  GetWindowTextA(dialog.text, text, sizeof text);
  Check(std::string(text) == "Uninstalling MARLITH...", "text unchanged after the run", "\"%s\"",
        text);
  if (options.showState == SW_SHOWMINNOACTIVE) {
    Check(IsIconic(dialog.dialog) != FALSE, "dialog shown minimised, as the starter asked",
          "not iconic");
    return;
  }
  Check(!IsIconic(dialog.dialog), "dialog shown normally", "iconic");
  HWND focus = FocusedWindow(child.dwThreadId);
  Check(focus == dialog.ok, "focus on OK once OK is enabled", "focus %p, OK %p",
        static_cast<void*>(focus), static_cast<void*>(dialog.ok));
  CheckPlacement(dialog.dialog);
  if (!options.baseSize.empty())
    CheckScaledLayout(options.exe.c_str(), options.baseSize.c_str(), dialog);
}

// Starts the program, watches its dialog and its end; the held file and the
// unseen desktop belong to the caller.
void StartAndWatch(const ProbeOptions& options, UnseenDesktop* unseen) {
  std::string environment = ChildEnvironment(options);
  std::string commandLine = options.commandLine;
  STARTUPINFOA startup;
  ZeroMemory(&startup, sizeof startup);
  startup.cb = sizeof startup;
  if (options.showState >= 0) {
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(options.showState);
  }
  if (options.unseen) startup.lpDesktop = unseen->name;
  const ChildStart start{options.exeFromCommandLine ? nullptr : options.exe.c_str(),
                         &commandLine[0], &environment[0], options.directory.c_str(), &startup};
  PROCESS_INFORMATION child;
  ZeroMemory(&child, sizeof child);
  // Held at the first file row for checks while the run is known to be unfinished.
  const bool hidden = options.mode == "hidden";
  const bool hold = options.unseen || hidden || options.full || options.flood;
  MessageFlood flood = {};
  FirstRowState firstRow{&options, unseen, &flood};
  const bool started = hold ? StartHeldAtFirstDelete(start, &child, AtFirstFileRow, &firstRow)
                            : StartChild(start, &child);
  if (!Check(started,
             hold ? "marlun.exe starts and reaches its first file row" : "marlun.exe starts",
             "error %lu", GetLastError())) {
    // Started but never held where expected: it must not outlive the check.
    StopMessageFlood(&flood);
    if (child.hProcess != nullptr) {
      TerminateProcess(child.hProcess, 255);
      WaitForSingleObject(child.hProcess, 5000);
      CloseHandle(child.hThread);
      CloseHandle(child.hProcess);
    }
    return;
  }

  // Where no one sees the dialog, nothing presses OK, and a copy that can't
  // create its dialog has none: either way the program must end by itself.
  const bool noDialog = options.mode == "no-dialog";
  const bool unseenDialog = options.unseen || hidden;
  LiveDialog dialog;
  if (!unseenDialog && !noDialog &&
      Check(FindLiveDialog(child.dwProcessId, kDialogTimeoutMs, &dialog),
            "dialog \"Uninstall MARLITH\" appears", "not found") &&
      Check(WaitUntilOkEnabled(dialog, child.hProcess,
                               options.flood ? kRowsDuringFloodMs : kDialogTimeoutMs),
            "OK enabled when the run ends, program still running", "OK still disabled or ended")) {
    if (options.flood) {
      Check(FloodRunning(flood), "every row ran while the flood went on", "the flood had ended");
      Note("messages posted by the flood: %ld", StopMessageFlood(&flood));
    }
    CheckFinishedDialog(options, dialog, child);
    if (options.full) {
      CheckLiveControls(dialog);
      TryAllWaysToCloseAfterRun(dialog, child);
    }
    if (options.mode == "screenshot") {
      RECT rect;
      GetWindowRect(dialog.dialog, &rect);
      AskRunner("shot %ld %ld %ld %ld", rect.left, rect.top, rect.right - rect.left,
                rect.bottom - rect.top);
    }
    Check(PressOk(options.end, dialog), ("OK pressed by " + options.end).c_str(),
          "input not delivered");
  }

  const DWORD waitStart = GetTickCount();
  const bool ended =
      WaitForSingleObject(child.hProcess, unseenDialog ? kEndsByItselfMs : kDialogTimeoutMs) ==
      WAIT_OBJECT_0;
  DWORD exitCode = STILL_ACTIVE;
  GetExitCodeProcess(child.hProcess, &exitCode);
  if (unseenDialog) Note("ended %lu ms after its first file row", GetTickCount() - waitStart);
  if (options.flood && unseenDialog)
    Note("messages posted by the flood: %ld", StopMessageFlood(&flood));
  const char* const endsWhat = unseenDialog ? "program ends by itself within 5 s, OK never pressed"
                               : noDialog   ? "no dialog: the program ends by itself, status 1"
                                            : "program ends after OK";
  const DWORD expectedCode = noDialog ? 1 : 0;
  if (Check(ended, endsWhat, "still running")) {
    Check(exitCode == expectedCode, noDialog ? "no dialog: exit code 1" : "exit code 0",
          "exit code %lu (0x%lX)", exitCode, exitCode);
  } else {
    TerminateProcess(child.hProcess, 255);
    WaitForSingleObject(child.hProcess, 5000);
  }
  StopMessageFlood(&flood);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
}

}  // namespace

void RunAndCheckProgram(const ProbeOptions& options) {
  if (options.full) {
    CheckDialogTemplate(options.exe.c_str());
    CheckVersionResource(options.exe.c_str());
    CheckManifest(options.exe.c_str());
  }

  HANDLE held = INVALID_HANDLE_VALUE;
  if (!options.hold.empty()) {
    held = CreateFileA(options.hold.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    Check(held != INVALID_HANDLE_VALUE, "file held open without sharing", "error %lu",
          GetLastError());
  }
  UnseenDesktop unseen = {};
  if (!options.unseen || MakeUnseenDesktop(&unseen)) StartAndWatch(options, &unseen);
  if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
  if (options.unseen) CloseUnseenDesktop(unseen);
}
