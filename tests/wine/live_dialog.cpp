// Reads another process's windows; calls that would send it a message use a
// timeout so that a hung program fails a check instead of the probe.
#include "live_dialog.h"

#include <commctrl.h>

#include <cstring>

#include "probe_report.h"

namespace {

constexpr char kCaption[] = "Uninstall MARLITH";

struct ExpectedChild {
  const char* what;
  int id;
  const char* className;
  const char* text;
  LONG style;         // after the run: OK no longer disabled
  LONG mayBeCleared;  // bits the control itself may take off its style
};

// Wine's progress bar takes WS_BORDER off its style when it is created and
// draws its own frame; the template keeps the bit.
const ExpectedChild kChildren[] = {
    {"OK button", IDOK, "Button", "OK", 0x50010001, 0},
    {"progress bar", 1000, "msctls_progress32", "Progress1", 0x50800000, WS_BORDER},
    {"static text", 0xFFFF, "Static", "Uninstalling MARLITH...", 0x50020000, 0},
};

struct Search {
  DWORD processId;
  HWND found;
};

BOOL CALLBACK MatchDialog(HWND window, LPARAM lParam) {
  Search* search = reinterpret_cast<Search*>(lParam);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  char caption[64] = "";
  GetWindowTextA(window, caption, sizeof caption);
  if (owner != search->processId || std::strcmp(caption, kCaption) != 0) return TRUE;
  search->found = window;
  return FALSE;
}

}  // namespace

bool FindLiveDialog(DWORD processId, DWORD timeoutMs, LiveDialog* found, HDESK desktop,
                    bool shown) {
  const DWORD start = GetTickCount();
  do {
    Search search{processId, nullptr};
    EnumDesktopWindows(desktop, MatchDialog, reinterpret_cast<LPARAM>(&search));
    // Shown: its own WS_VISIBLE; IsWindowVisible also asks the desktop, which
    // on a station no one sees is not visible itself.
    if (search.found != nullptr &&
        (!shown || (GetWindowLongA(search.found, GWL_STYLE) & WS_VISIBLE) != 0)) {
      found->dialog = search.found;
      found->ok = GetDlgItem(search.found, IDOK);
      found->bar = GetDlgItem(search.found, 1000);
      found->text = GetDlgItem(search.found, 0xFFFF);
      if (found->ok != nullptr && found->bar != nullptr && found->text != nullptr) return true;
    }
    Sleep(10);
  } while (GetTickCount() - start < timeoutMs);
  return false;
}

bool WaitUntilOkEnabled(const LiveDialog& dialog, HANDLE process, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  do {
    if (IsWindowEnabled(dialog.ok)) return true;
    if (WaitForSingleObject(process, 10) == WAIT_OBJECT_0) return false;
  } while (GetTickCount() - start < timeoutMs);
  return false;
}

int BarPosition(HWND bar) {
  DWORD_PTR position = 0;
  if (!SendMessageTimeoutA(bar, PBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, 3000, &position)) return -1;
  return static_cast<int>(position);
}

HWND FocusedWindow(DWORD threadId) {
  GUITHREADINFO info;
  std::memset(&info, 0, sizeof info);
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(threadId, &info) ? info.hwndFocus : nullptr;
}

void CheckLiveControls(const LiveDialog& dialog) {
  HWND child = GetWindow(dialog.dialog, GW_CHILD);
  for (const ExpectedChild& expected : kChildren) {
    char what[80];
    std::strcpy(what, "live ");
    std::strcat(what, expected.what);
    if (child == nullptr) {
      Check(false, what, "missing");
      return;
    }
    char className[64] = "";
    char text[64] = "";
    GetClassNameA(child, className, sizeof className);
    GetWindowTextA(child, text, sizeof text);
    const int id = GetDlgCtrlID(child);
    const LONG style = GetWindowLongA(child, GWL_STYLE);
    const bool matches =
        id == expected.id && lstrcmpiA(className, expected.className) == 0 &&
        std::strcmp(text, expected.text) == 0 &&
        (style | expected.mayBeCleared) == (expected.style | expected.mayBeCleared);
    Check(matches, what,
          "id %d class \"%s\" text \"%s\" style 0x%08lX; expected %d \"%s\" \"%s\" 0x%08lX", id,
          className, text, style, expected.id, expected.className, expected.text, expected.style);
    child = GetWindow(child, GW_HWNDNEXT);
  }
  Check(child == nullptr, "live dialog has no other child windows", "one more: %p",
        static_cast<void*>(child));
}

void CheckPlacement(HWND dialog) {
  RECT rect;
  GetWindowRect(dialog, &rect);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  const int x = (screenWidth - width) / 2;
  const int y = (screenHeight - height) / 2;
  Note("screen %dx%d, dialog %dx%d at %ld,%ld", screenWidth, screenHeight, width, height, rect.left,
       rect.top);
  Check(rect.left == x && rect.top == y, "dialog centred, (screen - size) / 2 toward zero",
        "at %ld,%ld, expected %d,%d", rect.left, rect.top, x, y);
}

bool StillRunning(HANDLE process, DWORD waitMs) {
  return WaitForSingleObject(process, waitMs) == WAIT_TIMEOUT;
}

POINT CentreOf(HWND window) {
  RECT rect;
  GetWindowRect(window, &rect);
  POINT centre = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  return centre;
}

POINT CloseButtonPoint(HWND dialog) {
  TITLEBARINFO bar;
  std::memset(&bar, 0, sizeof bar);
  bar.cbSize = sizeof bar;
  GetTitleBarInfo(dialog, &bar);
  POINT point = {bar.rcTitleBar.right - GetSystemMetrics(SM_CXSIZE) / 2 - 1,
                 (bar.rcTitleBar.top + bar.rcTitleBar.bottom) / 2};
  return point;
}
