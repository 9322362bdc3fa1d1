// Input for the hosted windows as a screen or a test reports it: key presses,
// mouse clicks and the close request, queued as the keyboard, the mouse and
// the caption would deliver them.
#ifndef MARLUN_HOSTED_WINDOWING_HOSTED_INPUT_H
#define MARLUN_HOSTED_WINDOWING_HOSTED_INPUT_H

#include "win32.h"

enum KeyModifier : unsigned { kNoModifier = 0, kShift = 1, kControl = 2, kAlt = 4 };

// A key pressed and released with the given modifiers held, queued as the
// keyboard would deliver it (modifier down, key down, key up, modifier up).
void QueueKeyPress(BYTE virtualKey, unsigned modifiers = kNoModifier);

// The left mouse button pressed and released at a point in screen pixels
// (QueueMouseEvent in message_queue.h queues a press or a release alone).
void QueueMouseClick(POINT screenPoint);

// The caption's close button of a top-level window (null: the active window).
void QueueCloseRequest(HWND window = nullptr);

#endif
