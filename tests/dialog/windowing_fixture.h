// A fresh hosted windowing for each test, with the program's resources as
// the process's module and a host that stands for the user while the
// program waits: each wait runs the test's next step, which queues input.
#ifndef MARLUN_TESTS_DIALOG_WINDOWING_FIXTURE_H
#define MARLUN_TESTS_DIALOG_WINDOWING_FIXTURE_H

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "win32.h"
#include "windowing/hosted_input.h"
#include "windowing/windowing_host.h"

// What a wait with no step left ends with, so a test never hangs.
constexpr int kStarvedExitCode = 77;

class HostedWindowing : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Steps run one per wait of the program for input, in order.
  std::vector<std::function<void()>> waitSteps;
  int waits = 0;
  HINSTANCE module = nullptr;

 private:
  static void PollInput(void* state, bool wait);
  WindowingHost host_ = {this, PollInput, nullptr};
};

// Handles every queued message as a modeless dialog's loop does, without blocking.
void PumpQueue(HWND dialog);

// Whether the quit message is waiting.
bool QuitPending();

// The screen point at the centre of a control.
POINT CentreOf(HWND control);

#endif
