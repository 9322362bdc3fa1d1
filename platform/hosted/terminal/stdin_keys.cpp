// Stands for the keyboard when standard input is not a terminal: its bytes
// are read only while the program waits, so piped keys reach the final wait.
#include "terminal/stdin_keys.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include "core/ascii.h"

namespace {

// Reads what standard input has, waiting for it; only the end (a read of
// no bytes) or a hard error ends the input. A non-blocking input (a terminal
// left so, a pipe opened so) is waited for with poll.
ssize_t ReadWaiting(char* bytes, size_t size) {
  for (;;) {
    const ssize_t count = read(STDIN_FILENO, bytes, size);
    if (count >= 0) return count;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd ready = {STDIN_FILENO, POLLIN, 0};
      poll(&ready, 1, -1);
    } else if (errno != EINTR) {
      return -1;
    }
  }
}

void PollStdin(void*, bool wait) {
  if (!wait) return;
  char bytes[256];
  const ssize_t count = ReadWaiting(bytes, sizeof bytes);
  if (count <= 0) EndForLackOfInput();
  for (const KeyAction& action : DecodeKeyBytes(bytes, static_cast<size_t>(count))) {
    QueueKeyAction(action);
  }
}

const WindowingHost kStdinHost = {nullptr, PollStdin, nullptr};

}  // namespace

std::vector<KeyAction> DecodeKeyBytes(const char* bytes, size_t size) {
  std::vector<KeyAction> actions;
  for (size_t i = 0; i < size; ++i) {
    KeyAction action;
    if (bytes[i] == kAsciiEscape && size - i >= 3 && bytes[i + 1] == '[' && bytes[i + 2] == 'Z') {
      actions.push_back({false, VK_TAB, kShift});
      i += 2;
    } else if (KeyForByte(bytes[i], &action)) {
      actions.push_back(action);
    }
  }
  return actions;
}

const WindowingHost* StdinKeyHost() { return &kStdinHost; }
