// The Wine probe: starts marlun.exe as a user's shell would, finds its dialog
// and checks it from outside, presses OK and checks the exit code. The runner
// script prepares the machine before and checks the files and registry after.
#include <windows.h>

#include <cstdio>

#include "probe_options.h"
#include "probe_report.h"
#include "program_run.h"
#include "scaled_layout.h"

namespace {

// The dialog as the platform builds it from the exe's template, in the probe's
// own process: its size in pixels, which a screen just too small needs.
int MeasureDialog(const ProbeOptions& options) {
  HMODULE module = nullptr;
  HWND window = CreateTemplateCopy(options.exe.c_str(), &module);
  if (window == nullptr) return 1;
  RECT rect;
  GetWindowRect(window, &rect);
  std::printf("size %ld %ld\n", rect.right - rect.left, rect.bottom - rect.top);
  DestroyWindow(window);
  FreeLibrary(module);
  return 0;
}

}  // namespace

int main() {
  const ProbeOptions options = ReadProbeOptions();
  SetReportScenario(options.scenario.c_str());
  if (options.mode == "measure") return MeasureDialog(options);
  RunAndCheckProgram(options);
  return FailedChecks() == 0 ? 0 : 1;
}
