// The hosted-windowing fixture: reset, module, and the waiting user.
#include "windowing_fixture.h"

#include "embedded_resources.h"
#include "modules/resource_module.h"
#include "testing/windowing_testing.h"
#include "windowing/window_view.h"

void HostedWindowing::SetUp() {
  ResetHostedWindowing();
  waitSteps.clear();
  waits = 0;
  module = RegisterResourceModule(kEmbeddedResources, kEmbeddedResourcesSize);
  SetWindowingHost(&host_);
}

void HostedWindowing::TearDown() { ResetHostedWindowing(); }

void HostedWindowing::PollInput(void* state, bool wait) {
  if (!wait) return;
  HostedWindowing& self = *static_cast<HostedWindowing*>(state);
  const size_t step = static_cast<size_t>(self.waits++);
  if (step < self.waitSteps.size()) {
    self.waitSteps[step]();
    return;
  }
  ADD_FAILURE() << "the program waited for input with nothing left to give it";
  PostQuitMessage(kStarvedExitCode);
}

void PumpQueue(HWND dialog) {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    if (!IsDialogMessageA(dialog, &message)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
}

bool QuitPending() {
  MSG message;
  return PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE) && message.message == WM_QUIT;
}

POINT CentreOf(HWND control) {
  RECT rect;
  GetWindowRect(control, &rect);
  return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}
