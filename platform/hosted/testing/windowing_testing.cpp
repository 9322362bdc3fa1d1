// Resets the hosted windowing between tests.
#include "testing/windowing_testing.h"

#include "controls/window_classes.h"
#include "modules/resource_module.h"
#include "windowing/message_queue.h"
#include "windowing/window_station.h"
#include "windowing/window_tree.h"
#include "windowing/windowing_host.h"

void ResetHostedWindowing() {
  ClearWindowTree();
  ClearMessageQueue();
  SetWindowingHost(nullptr);
  ForgetCommonControls();
  ForgetResourceModules();
  ResetTestStation();
}
