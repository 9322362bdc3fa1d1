// The one map from key bytes to keys, for the terminal screen and standard input.
#include "terminal/key_bytes.h"

#include "core/ascii.h"

bool KeyForByte(int byte, KeyAction* action) {
  switch (byte) {
    case '\t': *action = {false, VK_TAB, kNoModifier}; return true;
    case '\r':
    case '\n': *action = {false, VK_RETURN, kNoModifier}; return true;
    case ' ': *action = {false, VK_SPACE, kNoModifier}; return true;
    case kAsciiEscape: *action = {false, VK_ESCAPE, kNoModifier}; return true;
    case kAsciiEndOfText: *action = {true, 0, kNoModifier}; return true;
    default: return false;
  }
}

void QueueKeyAction(const KeyAction& action) {
  if (action.closeRequest) {
    QueueCloseRequest();
  } else {
    QueueKeyPress(action.virtualKey, action.modifiers);
  }
}
