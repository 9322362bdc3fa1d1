// The host that shows the hosted windows and supplies their input while the
// program waits (a terminal screen, standard input or a test). Knows neither
// the queue nor the windows.
#ifndef MARLUN_HOSTED_WINDOWING_WINDOWING_HOST_H
#define MARLUN_HOSTED_WINDOWING_WINDOWING_HOST_H

// pollInput queues whatever input is ready; with wait set it returns only
// once it has queued some, or never (a host whose input has ended ends the
// process itself). repaint shows the windows if they changed since it last did.
struct WindowingHost {
  void* state;
  void (*pollInput)(void* state, bool wait);
  void (*repaint)(void* state);
};

// The host stays in use until replaced; null removes it. Without a host, a
// wait for input that can never come ends the process with kInputEndedStatus.
void SetWindowingHost(const WindowingHost* host);

// Asks the host for input, waiting for some when wait is set.
void PollHost(bool wait);

// Shows the windows through the host, if there is one.
void RepaintHost();

constexpr int kInputEndedStatus = 3;

// Ends the process because no input will ever come: one line on standard error.
[[noreturn]] void EndForLackOfInput();

#endif
