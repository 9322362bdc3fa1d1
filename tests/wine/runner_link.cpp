// A line protocol over the program's standard streams, which the runner holds
// as the two ends of a coprocess; or the same input made locally.
#include "runner_link.h"

#include <windows.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool g_runnerAttached = true;  // requests go to the runner script

constexpr DWORD kInputSettleMs = 100;  // as the runner waits after its input

// The virtual key of one xdotool key name, or 0 for a name not known here.
WORD VirtualKeyNamed(const char* name) {
  struct Named {
    const char* name;
    WORD key;
  };
  static const Named kNames[] = {{"Escape", VK_ESCAPE}, {"Return", VK_RETURN}, {"space", VK_SPACE},
                                 {"alt", VK_MENU},      {"ctrl", VK_CONTROL},  {"shift", VK_SHIFT},
                                 {"F4", VK_F4},         {"Tab", VK_TAB}};
  for (const Named& named : kNames)
    if (std::strcmp(name, named.name) == 0) return named.key;
  if (name[0] != '\0' && name[1] == '\0' && std::isalnum(static_cast<unsigned char>(name[0])))
    return static_cast<WORD>(std::toupper(static_cast<unsigned char>(name[0])));
  return 0;
}

bool SendKeys(WORD* keys, int count) {
  INPUT inputs[16];
  ZeroMemory(inputs, sizeof inputs);
  for (int i = 0; i < count; ++i) {
    inputs[i].type = INPUT_KEYBOARD;
    inputs[i].ki.wVk = keys[i];
    inputs[count + i].type = INPUT_KEYBOARD;
    inputs[count + i].ki.wVk = keys[count - 1 - i];
    inputs[count + i].ki.dwFlags = KEYEVENTF_KEYUP;
  }
  const UINT sent = SendInput(static_cast<UINT>(2 * count), inputs, sizeof(INPUT));
  Sleep(kInputSettleMs);
  return sent == static_cast<UINT>(2 * count);
}

// "alt+F4 c": each blank-separated chord pressed and let go in turn.
bool PressChords(char* chords) {
  for (char* chord = std::strtok(chords, " "); chord != nullptr;
       chord = std::strtok(nullptr, " ")) {
    WORD keys[8];
    int count = 0;
    for (char* name = chord;; ++count) {
      char* plus = std::strchr(name, '+');
      if (plus != nullptr) *plus = '\0';
      if (count == 8 || (keys[count] = VirtualKeyNamed(name)) == 0) return false;
      if (plus == nullptr) break;
      name = plus + 1;
    }
    if (!SendKeys(keys, count + 1)) return false;
  }
  return true;
}

bool ClickLocally(long x, long y) {
  if (!SetCursorPos(static_cast<int>(x), static_cast<int>(y))) return false;
  INPUT inputs[2];
  ZeroMemory(inputs, sizeof inputs);
  inputs[0].type = inputs[1].type = INPUT_MOUSE;
  inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  const UINT sent = SendInput(2, inputs, sizeof(INPUT));
  Sleep(kInputSettleMs);
  return sent == 2;
}

bool DoLocally(char* request) {
  if (std::strncmp(request, "key ", 4) == 0) return PressChords(request + 4);
  long x = 0, y = 0;
  if (std::sscanf(request, "click %ld %ld", &x, &y) == 2) return ClickLocally(x, y);
  return false;
}

}  // namespace

void SetRunnerAttached(bool attached) { g_runnerAttached = attached; }

bool RunnerAttached() { return g_runnerAttached; }

bool AskRunner(const char* format, ...) {
  char request[2200];  // a request names up to two paths of any length
  va_list args;
  va_start(args, format);
  std::vsnprintf(request, sizeof request, format, args);
  va_end(args);
  if (!g_runnerAttached) return DoLocally(request);
  std::printf("ask %s\n", request);
  std::fflush(stdout);
  char answer[100];
  if (std::fgets(answer, sizeof answer, stdin) == nullptr) return false;
  return std::strncmp(answer, "done", 4) == 0;
}
