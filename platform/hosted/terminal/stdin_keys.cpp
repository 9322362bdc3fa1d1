// Stands for the keyboard when standard input is not a terminal: its bytes
// are read only while the program waits, so piped keys reach the final wait.
#include "stdin_keys.h"

#include <errno.h>
#include <unistd.h>

namespace {

void QueueAction(const KeyAction& action) {
  if (action.closeRequest) {
    QueueCloseRequest();
  } else {
    QueueKeyPress(action.virtualKey, action.modifiers);
  }
}

void PollStdin(void*, bool wait) {
  if (!wait) return;
  char bytes[256];
  ssize_t count;
  do {
    count = read(STDIN_FILENO, bytes, sizeof bytes);
  } while (count < 0 && errno == EINTR);
  if (count <= 0) EndForLackOfInput();
  for (const KeyAction& action : DecodeKeyBytes(bytes, static_cast<size_t>(count))) {
    QueueAction(action);
  }
}

const WindowingHost kStdinHost = {nullptr, PollStdin, nullptr};

}  // namespace

std::vector<KeyAction> DecodeKeyBytes(const char* bytes, size_t size) {
  std::vector<KeyAction> actions;
  for (size_t i = 0; i < size; ++i) {
    switch (bytes[i]) {
      case '\t': actions.push_back({false, VK_TAB, kNoModifier}); break;
      case '\r':
      case '\n': actions.push_back({false, VK_RETURN, kNoModifier}); break;
      case ' ': actions.push_back({false, VK_SPACE, kNoModifier}); break;
      case 0x03: actions.push_back({true, 0, kNoModifier}); break;
      case 0x1B:
        if (size - i >= 3 && bytes[i + 1] == '[' && bytes[i + 2] == 'Z') {
          actions.push_back({false, VK_TAB, kShift});
          i += 2;
        } else {
          actions.push_back({false, VK_ESCAPE, kNoModifier});
        }
        break;
      default: break;
    }
  }
  return actions;
}

const WindowingHost* StdinKeyHost() { return &kStdinHost; }
