// The program entry: show the dialog, run the removal with the dialog as its
// progress sink, then wait for OK, unless no one can see the dialog.
#include "progress_dialog.h"
#include "removal_run.h"
#include "run_context.h"
#include "system_function.h"
#include "win32.h"
#include "window_station.h"

namespace {

// The status when the dialog could not be created: no OK can ever come, so
// the program ends after the run instead of waiting for one.
constexpr int kExitNoDialog = 1;

void SinkSetProgress(void*, int position) { SetProgress(position); }
void SinkPumpPending(void*) { PumpPending(); }

// InitCommonControls from the system directory's comctl32.dll, named by its
// full path: the program runs elevated and must never load a copy that
// someone placed beside it.
void InitSystemCommonControls() {
  static const char kFileName[] = "\\comctl32.dll";
  char path[kDirBufferSize + sizeof kFileName];
  const UINT length = GetSystemDirectoryA(path, kDirBufferSize);
  if (length == 0 || length >= kDirBufferSize) return;
  for (unsigned i = 0; i < sizeof kFileName; ++i) path[length + i] = kFileName[i];
  const HMODULE module = LoadLibraryA(path);
  if (module == nullptr) return;
  const auto init = ModuleFunction<decltype(&InitCommonControls)>(module, "InitCommonControls");
  if (init != nullptr) init();
}

// Where Windows offers it (10 22H2 and 11), the process follows no junction or
// symbolic link that a non-administrator made; the rows check every link too.
void FollowOnlyTrustedLinks() {
  const auto set =
      KernelFunction<decltype(&SetProcessMitigationPolicy)>("SetProcessMitigationPolicy");
  if (set == nullptr) return;
  PROCESS_MITIGATION_REDIRECTION_TRUST_POLICY policy = {};
  policy.EnforceRedirectionTrust = 1;
  set(ProcessRedirectionTrustPolicy, &policy, sizeof policy);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLineTail, int showState) {
  FollowOnlyTrustedLinks();
  InitSystemCommonControls();
  const bool dialogShown = OpenProgressDialog(instance, showState);
  const RunContext context = BuildRunContext(commandLineTail);
  RunRemoval(context, ProgressSink{nullptr, SinkSetProgress, SinkPumpPending});
  if (!dialogShown) return kExitNoDialog;
  EnableOk();
  // Where no one sees the dialog no one can press OK: the program ends as OK
  // would end it, without a wait that messages posted to it could prolong.
  if (!DialogVisible() || !WindowStationSeen()) return CloseProgressDialog();
  return WaitForOk();
}
