// The key bytes that a terminal or a pipe delivers, as the keys the dialog
// uses: Tab, CR or LF (Enter), space, Escape, and Ctrl+C for the close request.
#ifndef MARLUN_HOSTED_TERMINAL_KEY_BYTES_H
#define MARLUN_HOSTED_TERMINAL_KEY_BYTES_H

#include "win32.h"
#include "windowing/hosted_input.h"

// What one key of the byte stream stands for.
struct KeyAction {
  bool closeRequest;  // Ctrl+C: the close request
  BYTE virtualKey;
  unsigned modifiers;
};

// The key a single byte stands for; false for a byte that stands for no key
// the dialog uses.
bool KeyForByte(int byte, KeyAction* action);

// Queues the key, or the close request of the active window.
void QueueKeyAction(const KeyAction& action);

#endif
