// The flood's thread posts one message after another; a full queue refuses
// some, and the thread goes on posting.
#include "message_flood.h"

namespace {

DWORD WINAPI PostWithoutPause(void* parameter) {
  MessageFlood& flood = *static_cast<MessageFlood*>(parameter);
  const DWORD began = GetTickCount();
  while (!flood.stop && GetTickCount() - began < flood.durationMs) {
    if (PostThreadMessageA(flood.target, WM_USER + 17, 0, 0)) InterlockedIncrement(&flood.posted);
  }
  return 0;
}

}  // namespace

bool StartMessageFlood(DWORD threadId, DWORD durationMs, MessageFlood* flood) {
  flood->target = threadId;
  flood->durationMs = durationMs;
  flood->stop = 0;
  flood->posted = 0;
  flood->thread = CreateThread(nullptr, 0, PostWithoutPause, flood, 0, nullptr);
  return flood->thread != nullptr;
}

bool FloodRunning(const MessageFlood& flood) {
  return flood.thread != nullptr && WaitForSingleObject(flood.thread, 0) == WAIT_TIMEOUT;
}

LONG StopMessageFlood(MessageFlood* flood) {
  if (flood->thread == nullptr) return 0;
  flood->stop = 1;
  WaitForSingleObject(flood->thread, INFINITE);
  CloseHandle(flood->thread);
  flood->thread = nullptr;
  return flood->posted;
}
