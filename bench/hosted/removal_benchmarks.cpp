// Benchmarks of the hosted build: path template expansion, key path opening
// and a whole removal run, against registry.reg files from 1 KB to 50 MB.
#include <benchmark/benchmark.h>
#include <errno.h>

#include <fstream>
#include <string>

#include "files/file_in_use.h"
#include "key_path.h"
#include "machine_folder.h"
#include "padded_registry.h"
#include "path_template.h"
#include "registry_generated_files.h"
#include "removal_run.h"
#include "run_context.h"
#include "win32.h"

namespace {

const char kInstallDir[] = "C:\\Apps\\Marlith";
const char kPackageKeyPath[] =
    "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\marlith";

const ProgressSink kSilentSink{nullptr, [](void*, int) {}, [](void*) {}};

void BM_ExpandPathTemplate(benchmark::State& state) {
  const std::string installDir = "C:\\" + std::string(state.range(0) - 3, 'd');
  const char pathTemplate[] = "%i\\data\\pic01.rgb";
  char buffer[kPathBufferSize];
  for (auto _ : state) {
    for (unsigned i = 0; i < sizeof pathTemplate; ++i) buffer[i] = pathTemplate[i];
    benchmark::DoNotOptimize(ExpandPathTemplate(buffer, kPathBufferSize, installDir.c_str(),
                                                "C:\\WINDOWS\\SYSTEM32", "C:\\WINDOWS"));
    benchmark::ClobberMemory();
  }
}
// Install directories of 15 characters, 128, and the longest the context keeps.
BENCHMARK(BM_ExpandPathTemplate)->Arg(15)->Arg(128)->Arg(kMaxInstallDirChars);

void BM_OpenKeyPath(benchmark::State& state) {
  MachineFolder machine;
  machine.WriteRegistry(RegistryOfSize(state.range(0)));
  RegCloseKey(OpenKeyPath(kPackageKeyPath));  // the first open parses; every row after reuses it
  for (auto _ : state) {
    HKEY key = OpenKeyPath(kPackageKeyPath);
    if (key == nullptr) {
      state.SkipWithError("the package key did not open");
      break;
    }
    RegCloseKey(key);
  }
  state.SetComplexityN(state.range(0));
}

// One whole run of the 53 rows, the package installed afresh before each.
void BM_RemovalRun(benchmark::State& state) {
  MachineFolder machine;
  const std::string registry = RegistryOfSize(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    machine.AddAll(PackageFiles(kInstallDir));
    machine.WriteRegistry(registry);
    state.ResumeTiming();
    RunRemoval(BuildRunContext(kInstallDir), kSilentSink);
  }
  if (machine.ReadRegistry().find("\\marlith]") != std::string::npos) {
    state.SkipWithError("the package key is still there");
  }
  state.SetComplexityN(state.range(0));
}

int NoLease(int, int) {
  errno = EINVAL;
  return -1;
}

// One DeleteFileA of a file no one holds: the in-use check by a write lease
// (arg 1) or by a scan of every process's descriptors and mappings (arg 0),
// as on a file system that takes no lease.
void BM_DeleteFileInUseCheck(benchmark::State& state) {
  MachineFolder machine;
  const InUseHostCalls saved = g_inUseHostCalls;
  if (state.range(0) == 0) g_inUseHostCalls.setLease = NoLease;
  for (auto _ : state) {
    state.PauseTiming();
    machine.AddFile("C:\\Apps\\Marlith\\data\\pic01.rgb");
    state.ResumeTiming();
    if (!DeleteFileA("C:\\Apps\\Marlith\\data\\pic01.rgb")) {
      state.SkipWithError("the file was not deleted");
      break;
    }
  }
  g_inUseHostCalls = saved;
}
BENCHMARK(BM_DeleteFileInUseCheck)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// One RemoveDirectoryA of an empty directory, with the scan of every
// process's current directory.
void BM_RemoveDirectoryInUseCheck(benchmark::State& state) {
  MachineFolder machine;
  for (auto _ : state) {
    state.PauseTiming();
    machine.AddDirectory("C:\\Apps\\Marlith\\doc");
    state.ResumeTiming();
    if (!RemoveDirectoryA("C:\\Apps\\Marlith\\doc")) {
      state.SkipWithError("the directory was not removed");
      break;
    }
  }
}
BENCHMARK(BM_RemoveDirectoryInUseCheck)->Unit(benchmark::kMicrosecond);

// One whole run beside 0 or 100,000 other entries in the machine folder: the
// drives are looked up by name, never found by listing the folder.
void BM_RemovalRunBesideManyEntries(benchmark::State& state) {
  MachineFolder machine;
  for (int64_t i = 0; i < state.range(0); ++i) {
    std::ofstream(machine.Root() + "/entry" + std::to_string(i));
  }
  for (auto _ : state) {
    state.PauseTiming();
    machine.AddAll(PackageFiles(kInstallDir));
    machine.WriteRegistry(StandardRegistryText());
    state.ResumeTiming();
    RunRemoval(BuildRunContext(kInstallDir), kSilentSink);
  }
}
BENCHMARK(BM_RemovalRunBesideManyEntries)->Arg(0)->Arg(100000)->Unit(benchmark::kMillisecond);

constexpr int64_t kKB = 1024;
constexpr int64_t kMB = 1024 * kKB;

// registry.reg of 1 KB, 1 MB, 10 MB and 50 MB, with the complexity fitted.
void OverRegistrySizes(benchmark::internal::Benchmark* benchmark) {
  for (int64_t size : {1 * kKB, 1 * kMB, 10 * kMB, 50 * kMB}) benchmark->Arg(size);
  benchmark->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}

BENCHMARK(BM_OpenKeyPath)->Apply(OverRegistrySizes);
BENCHMARK(BM_RemovalRun)->Apply(OverRegistrySizes);

}  // namespace

BENCHMARK_MAIN();
