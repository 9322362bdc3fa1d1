// The program entry: show the dialog, run the removal with the dialog as its
// progress sink, then wait for OK, unless no one can see the dialog.
#include "progress_dialog.h"
#include "removal_run.h"
#include "win32.h"
#include "window_station.h"

namespace {

void SinkSetProgress(void*, int position) { SetProgress(position); }
void SinkPumpPending(void*) { PumpPending(); }

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLineTail, int showState) {
  InitCommonControls();
  OpenProgressDialog(instance, showState);
  const RunContext context = BuildRunContext(commandLineTail);
  RunRemoval(context, ProgressSink{nullptr, SinkSetProgress, SinkPumpPending});
  // Where no one sees the dialog no one can press OK: the program ends as OK would end it.
  if (!WindowStationVisible()) PostQuitMessage(0);
  EnableOk();
  return WaitForOk();
}
