// Stands for the keyboard, the mouse and the caption's close button: turns
// what a screen or a test reports into raw input on the thread's queue.
#include "windowing/hosted_input.h"

#include "windowing/message_queue.h"
#include "windowing/window_tree.h"

namespace {

void QueueModifiers(unsigned modifiers, bool down) {
  const struct {
    KeyModifier modifier;
    BYTE virtualKey;
  } keys[] = {{kShift, VK_SHIFT}, {kControl, VK_CONTROL}, {kAlt, VK_MENU}};
  for (const auto& key : keys) {
    if (modifiers & key.modifier) QueueKeyEvent(key.virtualKey, down);
  }
}

}  // namespace

void QueueKeyPress(BYTE virtualKey, unsigned modifiers) {
  QueueModifiers(modifiers, true);
  QueueKeyEvent(virtualKey, true);
  QueueKeyEvent(virtualKey, false);
  QueueModifiers(modifiers, false);
}

void QueueMouseClick(POINT screenPoint) {
  QueueMouseEvent(screenPoint, true);
  QueueMouseEvent(screenPoint, false);
}

void QueueCloseRequest(HWND window) {
  const HWND target = window != nullptr ? window : ActiveWindow();
  if (target != nullptr) PostToQueue(target, WM_SYSCOMMAND, SC_CLOSE, 0);
}
