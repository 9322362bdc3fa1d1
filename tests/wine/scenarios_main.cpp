// The scenarios program: inside Windows (or Wine), each scenario description
// given is made into a machine, marlun.exe is started on it and watched as a
// user's shell or a service would start it, the end state is checked, and
// everything made is removed again. Prints TAP and "N passed, M failed".
//
//   marlun-scenarios.exe [--exe MARLUN.exe] [--planted COMCTL32.dll] [--runner]
//                        [--expected LIST] DESCRIPTION|FOLDER...
//   marlun-scenarios.exe --measure [--exe MARLUN.exe]
//
// A folder stands for the descriptions (*.txt) in it, in name order.
// --exe defaults to marlun.exe beside this program (or in the folder above),
// --planted to planted\comctl32.dll beside it; --runner sends requests for real keys and
// clicks to the runner on standard input and output instead of making them here.
// --expected names the checks known to differ on this platform (Windows, or
// Wine, told by ntdll's own export), by default expected-results.txt beside
// this program when it is there: such a check that fails is reported as
// expected, and the status is 0 when no other check failed.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "expected_results.h"
#include "probe_report.h"
#include "program_run.h"
#include "runner_link.h"
#include "scaled_layout.h"
#include "scenario_description.h"
#include "scenario_machine.h"

namespace {

// A file beside this program, or in the folder above it (the build tree's
// layout: build/windows/marlun.exe and build/windows/tests/ for this one).
std::string BesideThisProgram(const char* name) {
  char path[MAX_PATH] = "";
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  std::string folder(path, length);
  folder.erase(folder.find_last_of("\\/") + 1);
  if (GetFileAttributesA((folder + name).c_str()) != INVALID_FILE_ATTRIBUTES) return folder + name;
  return folder + "..\\" + name;
}

// "wine" under Wine, whose ntdll exports its own version call, else "windows".
const char* ThisPlatform() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr ? "wine"
                                                                                  : "windows";
}

// Reads the list of expected differences; false with *error.
bool ReadExpectedResults(const std::string& path, std::vector<ExpectedResult>* list,
                         std::string* error) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    *error = "can't open " + path;
    return false;
  }
  std::string text;
  char block[4096];
  size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) text.append(block, got);
  std::fclose(file);
  if (!ParseExpectedResults(text, list, error)) {
    *error = path + ": " + *error;
    return false;
  }
  return true;
}

// The dialog built from the exe's template in this process: "size W H".
int MeasureDialog(const std::string& exe) {
  HMODULE module = nullptr;
  HWND window = CreateTemplateCopy(exe.c_str(), &module);
  if (window == nullptr) return 1;
  RECT rect;
  GetWindowRect(window, &rect);
  std::printf("size %ld %ld\n", rect.right - rect.left, rect.bottom - rect.top);
  DestroyWindow(window);
  FreeLibrary(module);
  return 0;
}

// The tail in the short (8.3) names the file system gives, where it names
// something and has them; the command line formed anew.
void GiveShortTail(ScenarioDescription* scenario) {
  char shortTail[MAX_PATH] = "";
  const DWORD length = GetShortPathNameA(scenario->tail.c_str(), shortTail, sizeof shortTail);
  if (length == 0 || length >= sizeof shortTail) return;
  scenario->tail = shortTail;
  if (!scenario->wholeCommandLine)
    scenario->run.commandLine = "\"" + scenario->run.exe + "\" " + scenario->tail;
  Note("short tail: %s", shortTail);
}

// The command line the entry holds, started as the list of installed programs
// starts it: the program is the one the command line names.
void TakeCommandFromEntry(ScenarioDescription* scenario) {
  const size_t bar = scenario->commandFromEntry.find('|');
  std::string command;
  if (!Check(bar != std::string::npos && ReadStringValue(scenario->commandFromEntry.substr(0, bar),
                                                         scenario->commandFromEntry.substr(bar + 1),
                                                         scenario->bits, &command),
             "command line read from the entry", "no string value %s",
             scenario->commandFromEntry.c_str()))
    return;
  scenario->run.commandLine = command;
  scenario->run.exeFromCommandLine = true;
  Note("command line from the entry: %s", command.c_str());
}

void RunScenario(const char* path, const std::string& exe, const std::string& planted) {
  ScenarioDescription scenario;
  std::string error;
  SetReportScenario(path);
  if (!ReadScenarioDescription(path, &scenario, &error)) {
    Check(false, "description read", "%s", error.c_str());
    return;
  }
  SetReportScenario(scenario.run.scenario.c_str());
  if (scenario.bits == 64 && !IsWow64()) {
    Note("not run: needs 64-bit Windows");
    return;
  }
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  if (scenario.dpi != 0 && dpi != scenario.dpi) {
    // The display is the machine's own: the scaled layout is checked where it is at that dpi.
    Note("the display is at %d dpi, not %d: the scaled layout is not checked", dpi, scenario.dpi);
    scenario.run.baseSize.clear();
  }
  MadeMachine machine;
  std::string problem;
  bool unsupported = false;
  if (PrepareMachine(scenario, exe.c_str(), planted.c_str(), &machine, &problem, &unsupported)) {
    Note("machine made: %u items", static_cast<unsigned>(scenario.items.size()));
    if (scenario.shortTail) GiveShortTail(&scenario);
    if (!scenario.commandFromEntry.empty()) TakeCommandFromEntry(&scenario);
    RunAndCheckProgram(scenario.run);
    if (!scenario.marker.empty())
      Check(!PathExists(scenario.marker), "the planted comctl32.dll is not loaded", "%s is there",
            scenario.marker.c_str());
    if (scenario.snapshot)
      PrintEndState(scenario);
    else
      CheckEndState(scenario);
  } else if (unsupported) {
    Note("not run: %s, which this system can't make", problem.c_str());
  } else {
    Check(false, "machine made", "%s", problem.c_str());
  }
  const std::string stayed = RemoveMadeMachine(&machine);
  if (!stayed.empty()) Check(false, "everything it made removed", "left:%s", stayed.c_str());
}

// The files named, a folder standing for its *.txt files in name order.
std::vector<std::string> DescriptionFiles(const std::vector<std::string>& named) {
  std::vector<std::string> files;
  for (const std::string& path : named) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      files.push_back(path);
      continue;
    }
    std::vector<std::string> inside;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((path + "\\*.txt").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        inside.push_back(path + "\\" + found.cFileName);
      } while (FindNextFileA(search, &found));
      FindClose(search);
    }
    std::sort(inside.begin(), inside.end());
    files.insert(files.end(), inside.begin(), inside.end());
  }
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  std::string exe = BesideThisProgram("marlun.exe");
  std::string planted = BesideThisProgram("planted\\comctl32.dll");
  std::string expected = BesideThisProgram("expected-results.txt");
  bool expectedNamed = false;
  bool measure = false;
  std::vector<std::string> descriptions;
  SetRunnerAttached(false);
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--exe") == 0 && i + 1 < argc)
      exe = argv[++i];
    else if (std::strcmp(argv[i], "--planted") == 0 && i + 1 < argc)
      planted = argv[++i];
    else if (std::strcmp(argv[i], "--expected") == 0 && i + 1 < argc) {
      expected = argv[++i];
      expectedNamed = true;
    } else if (std::strcmp(argv[i], "--runner") == 0)
      SetRunnerAttached(true);
    else if (std::strcmp(argv[i], "--measure") == 0)
      measure = true;
    else
      descriptions.push_back(argv[i]);
  }
  if (measure) return MeasureDialog(exe);
  if (descriptions.empty()) {
    std::fprintf(stderr, "usage: marlun-scenarios.exe [--exe MARLUN.exe] DESCRIPTION...\n");
    return 64;
  }
  UseTapReport();
  const char* platform = ThisPlatform();
  std::vector<ExpectedResult> expectedResults;
  std::string error;
  if ((expectedNamed || GetFileAttributesA(expected.c_str()) != INVALID_FILE_ATTRIBUTES) &&
      !ReadExpectedResults(expected, &expectedResults, &error)) {
    std::printf("Bail out! %s\n", error.c_str());
    return 2;
  }
  UseExpectedResults(&expectedResults, platform);
  const long listedHere =
      std::count_if(expectedResults.begin(), expectedResults.end(),
                    [platform](const ExpectedResult& entry) { return entry.platform == platform; });
  if (listedHere > 0)
    std::printf("# platform %s: %ld checks listed as differing here (%s)\n", platform, listedHere,
                expected.c_str());
  const std::string refusal = ReasonToRefuseMachine();
  if (!refusal.empty()) {
    std::printf("Bail out! %s\n", refusal.c_str());
    return 2;
  }
  for (const std::string& path : DescriptionFiles(descriptions))
    RunScenario(path.c_str(), exe, planted);
  std::printf("1..%d\n%d passed, %d failed", PassedChecks() + FailedChecks() + ExpectedChecks(),
              PassedChecks(), FailedChecks());
  if (ExpectedChecks() > 0) std::printf(", %d expected on %s", ExpectedChecks(), platform);
  std::printf("\n");
  return FailedChecks() == 0 ? 0 : 1;
}
