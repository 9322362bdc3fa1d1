// Input for the hosted windows: what a screen or a test queues (keys, clicks,
// the close request) and the host that supplies it while the program waits.
#ifndef MARLUN_HOSTED_HOSTED_INPUT_H
#define MARLUN_HOSTED_HOSTED_INPUT_H

#include "win32.h"

enum KeyModifier : unsigned { kNoModifier = 0, kShift = 1, kControl = 2, kAlt = 4 };

// A key pressed and released with the given modifiers held, queued as the
// keyboard would deliver it (modifier down, key down, key up, modifier up).
void QueueKeyPress(BYTE virtualKey, unsigned modifiers = kNoModifier);

// The left mouse button pressed and released at a point in screen pixels,
// or only pressed or only released.
void QueueMouseClick(POINT screenPoint);
void QueueMouseButton(POINT screenPoint, bool down);

// The caption's close button of a top-level window (null: the active window).
void QueueCloseRequest(HWND window = nullptr);

// The visible top-level window that takes keys when nothing has the focus.
HWND ActiveWindow();

// Where input comes from and where the windows are shown. pollInput queues
// whatever input is ready; with wait set it returns only once it has queued
// some, or never (a host whose input has ended ends the process itself).
// repaint shows the windows if they changed since it last did.
struct WindowingHost {
  void* state;
  void (*pollInput)(void* state, bool wait);
  void (*repaint)(void* state);
};

// The host stays in use until replaced; null removes it. Without a host, a
// wait for input that can never come ends the process with kInputEndedStatus.
void SetWindowingHost(const WindowingHost* host);

constexpr int kInputEndedStatus = 3;

// Ends the process because no input will ever come: one line on standard error.
[[noreturn]] void EndForLackOfInput();

#endif
