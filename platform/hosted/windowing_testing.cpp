// Resets the hosted windowing between tests.
#include "windowing_testing.h"

#include "message_queue.h"
#include "resource_module.h"
#include "window_classes.h"
#include "window_tree.h"

void ResetHostedWindowing() {
  ClearWindowTree();
  ClearMessageQueue();
  ForgetCommonControls();
  ForgetResourceModules();
  SetTestStation(TestStation::Visible);
}
