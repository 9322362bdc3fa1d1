// Stands for the thread's message queue: posted messages and raw input in
// arrival order, and the quit flag, which is seen once nothing else waits.
// Input is routed to a window (focus, capture, point) when it is taken.
#include "windowing/message_queue.h"

#include <time.h>

#include <deque>

#include "windowing/window_geometry.h"
#include "windowing/window_messages.h"
#include "windowing/window_tree.h"
#include "windowing/windowing_host.h"

namespace {

enum class EntryType { Posted, Key, Mouse };

struct QueueEntry {
  EntryType type;
  MSG posted;
  BYTE virtualKey;
  bool down;
  POINT point;
  DWORD time;
};

std::deque<QueueEntry> g_queue;
bool g_quitPosted = false;
int g_quitCode = 0;
bool g_keyDown[256] = {};
POINT g_cursor = {0, 0};

DWORD MessageTime() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<DWORD>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

LPARAM PointParam(LONG x, LONG y) {
  return static_cast<LPARAM>((static_cast<DWORD>(y & 0xFFFF) << 16) | (x & 0xFFFF));
}

// Alt held, F10 and Alt itself make the system keys, as on Windows.
bool IsSystemKey(BYTE virtualKey) {
  return g_keyDown[VK_MENU] || virtualKey == VK_MENU || virtualKey == VK_F10;
}

bool RouteKey(const QueueEntry& entry, MSG* message) {
  HWND target = FocusWindow() ? FocusWindow() : ActiveWindow();
  if (target == nullptr) return false;
  const bool system = IsSystemKey(entry.virtualKey);
  message->hwnd = target;
  message->message =
      entry.down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  message->wParam = entry.virtualKey;
  DWORD flags = 1;  // repeat count
  if (g_keyDown[VK_MENU] && entry.virtualKey != VK_MENU) flags |= KF_ALTDOWN << 16;
  if (!entry.down) flags |= (KF_REPEAT | KF_UP) << 16;
  message->lParam = static_cast<LPARAM>(flags);
  message->pt = g_cursor;
  return true;
}

bool RouteMouse(const QueueEntry& entry, MSG* message) {
  HWND target = CaptureWindow() ? CaptureWindow() : WindowAtPoint(entry.point);
  if (target == nullptr) return false;
  const POINT origin = ClientOrigin(target);
  message->hwnd = target;
  message->message = entry.down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
  message->wParam = entry.down ? MK_LBUTTON : 0;
  message->lParam = PointParam(entry.point.x - origin.x, entry.point.y - origin.y);
  message->pt = entry.point;
  return true;
}

// The message an entry becomes now; false when no window would take it.
bool ToMessage(const QueueEntry& entry, MSG* message) {
  message->time = entry.time;
  switch (entry.type) {
    case EntryType::Posted: *message = entry.posted; return true;
    case EntryType::Key: return RouteKey(entry, message);
    case EntryType::Mouse: return RouteMouse(entry, message);
  }
  return false;
}

bool Matches(const MSG& message, HWND window, UINT filterMin, UINT filterMax) {
  if (window != nullptr && !IsAncestorOrSelf(window, message.hwnd)) return false;
  if (filterMin == 0 && filterMax == 0) return true;
  return message.message >= filterMin && message.message <= filterMax;
}

void NoteTaken(const QueueEntry& entry) {
  if (entry.type == EntryType::Key) g_keyDown[entry.virtualKey] = entry.down;
  if (entry.type == EntryType::Mouse) g_cursor = entry.point;
}

// The first waiting message that passes the filter, then the quit message.
bool TakeMessage(MSG* message, HWND window, UINT filterMin, UINT filterMax, bool remove) {
  for (auto it = g_queue.begin(); it != g_queue.end();) {
    MSG candidate = {};
    if (!ToMessage(*it, &candidate)) {
      it = g_queue.erase(it);  // input that no window takes is dropped
      continue;
    }
    if (Matches(candidate, window, filterMin, filterMax)) {
      *message = candidate;
      if (remove) {
        NoteTaken(*it);
        g_queue.erase(it);
      }
      return true;
    }
    ++it;
  }
  if (!g_quitPosted) return false;
  *message = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(g_quitCode), 0, MessageTime(), g_cursor};
  if (remove) g_quitPosted = false;
  return true;
}

}  // namespace

void PostToQueue(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  QueueEntry entry = {};
  entry.type = EntryType::Posted;
  entry.posted = MSG{window, message, wParam, lParam, MessageTime(), g_cursor};
  g_queue.push_back(entry);
}

void QueueKeyEvent(BYTE virtualKey, bool down) {
  QueueEntry entry = {};
  entry.type = EntryType::Key;
  entry.virtualKey = virtualKey;
  entry.down = down;
  entry.time = MessageTime();
  g_queue.push_back(entry);
}

void QueueMouseEvent(POINT screenPoint, bool down) {
  QueueEntry entry = {};
  entry.type = EntryType::Mouse;
  entry.point = screenPoint;
  entry.down = down;
  entry.time = MessageTime();
  g_queue.push_back(entry);
}

bool KeyIsDown(BYTE virtualKey) { return g_keyDown[virtualKey]; }

void DropMessagesFor(HWND window) {
  for (auto it = g_queue.begin(); it != g_queue.end();) {
    const bool mine = it->type == EntryType::Posted && IsAncestorOrSelf(window, it->posted.hwnd);
    it = mine ? g_queue.erase(it) : it + 1;
  }
}

void ClearMessageQueue() {
  g_queue.clear();
  g_quitPosted = false;
  g_quitCode = 0;
  for (bool& down : g_keyDown) down = false;
  g_cursor = POINT{0, 0};
}

BOOL WINAPI PeekMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax,
                         UINT removeFlags) {
  if (message == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (window != nullptr && FindWindowRecord(window) == nullptr) return FALSE;
  PollHost(false);
  return TakeMessage(message, window, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0);
}

BOOL WINAPI GetMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax) {
  if (message == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (window != nullptr && FindWindowRecord(window) == nullptr) return -1;
  PollHost(false);
  while (!TakeMessage(message, window, filterMin, filterMax, true)) PollHost(true);
  return message->message != WM_QUIT;
}

void WINAPI PostQuitMessage(int exitCode) {
  g_quitPosted = true;
  g_quitCode = exitCode;
}

BOOL WINAPI TranslateMessage(const MSG* message) {
  if (message == nullptr) return FALSE;
  const bool keyDown = message->message == WM_KEYDOWN || message->message == WM_SYSKEYDOWN;
  if (!keyDown && message->message != WM_KEYUP && message->message != WM_SYSKEYUP) return FALSE;
  if (!keyDown) return TRUE;
  const WPARAM key = message->wParam;
  const bool character =
      key == VK_BACK || key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE || key == VK_SPACE;
  if (character) {
    // The character comes next, before anything queued after the key.
    QueueEntry entry = {};
    entry.type = EntryType::Posted;
    entry.posted = *message;
    entry.posted.message = message->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    g_queue.push_front(entry);
  }
  return TRUE;
}

LRESULT WINAPI DispatchMessageA(const MSG* message) {
  if (message == nullptr || message->hwnd == nullptr) return 0;
  if (FindWindowRecord(message->hwnd) == nullptr) return 0;
  return CallWindowProcedure(message->hwnd, message->message, message->wParam, message->lParam);
}
