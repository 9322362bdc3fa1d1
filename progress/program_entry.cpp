// The program entry: show the dialog, run the removal with the dialog as its
// progress sink, then wait for OK.
#include "progress_dialog.h"
#include "removal_run.h"
#include "win32.h"

namespace {

void SinkSetProgress(void*, int position) { SetProgress(position); }
void SinkPumpPending(void*) { PumpPending(); }

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLineTail, int showState) {
  InitCommonControls();
  OpenProgressDialog(instance, showState);
  const RunContext context = BuildRunContext(commandLineTail);
  RunRemoval(context, ProgressSink{nullptr, SinkSetProgress, SinkPumpPending});
  EnableOk();
  return WaitForOk();
}
