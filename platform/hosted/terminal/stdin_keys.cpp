// Stands for the keyboard when standard input is not a terminal: its bytes
// are read only while the program waits, so piped keys reach the final wait.
#include "terminal/stdin_keys.h"

#include <errno.h>
#include <unistd.h>

#include "core/ascii.h"

namespace {

void PollStdin(void*, bool wait) {
  if (!wait) return;
  char bytes[256];
  ssize_t count;
  do {
    count = read(STDIN_FILENO, bytes, sizeof bytes);
  } while (count < 0 && errno == EINTR);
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
