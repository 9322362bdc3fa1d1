// The hosted program's whole run on a large registry.reg beside the I/O floor
// of the same machine, measured in the same process: the floor is three
// cycles of reading the file, writing it to a new file, flushing it, renaming
// it over the old one and flushing the folder, the least that three crash-safe
// changes of the whole file can cost. Also the run's peak memory.
//
//   whole_run_floor [MEGABYTES [ROUNDS [PROGRAM]]]
// (default 50 MB, 5 rounds, the hosted marlun of this build; PROGRAM names
// another build of it, to compare).
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "machine_folder.h"
#include "padded_registry.h"

namespace {

const char kInstallDir[] = "C:\\Apps\\Marlith";

double Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec + now.tv_nsec / 1e9;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 != 0 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

bool Check(bool ok, const char* what) {
  if (!ok) perror(what);
  return ok;
}

// One cycle of the floor on folder/name: read, write anew, flush, rename, flush the folder.
bool FloorCycle(const std::string& folder, const std::string& name, std::string* buffer) {
  const std::string path = folder + "/" + name;
  const std::string temp = path + ".floor-new";
  const int in = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (!Check(in >= 0, "open")) return false;
  buffer->resize(static_cast<size_t>(lseek(in, 0, SEEK_END)));
  const bool read =
      pread(in, &(*buffer)[0], buffer->size(), 0) == static_cast<ssize_t>(buffer->size());
  close(in);
  const int out = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (!Check(read && out >= 0, "read or create")) return false;
  bool ok = write(out, buffer->data(), buffer->size()) == static_cast<ssize_t>(buffer->size());
  ok = fsync(out) == 0 && ok;
  ok = close(out) == 0 && ok;
  ok = ok && rename(temp.c_str(), path.c_str()) == 0;
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ok = ok && dir >= 0 && fsync(dir) == 0;
  if (dir >= 0) close(dir);
  return Check(ok, "floor cycle");
}

// The hosted program on the machine, OK pressed by Enter; its time and peak
// resident memory (KiB), or a negative time when it failed.
double RunHosted(const char* program, const std::string& machine, long* peakKib) {
  int input[2];
  if (pipe(input) != 0) return -1;
  const double start = Now();
  const pid_t child = fork();
  if (child == 0) {
    dup2(input[0], STDIN_FILENO);
    close(input[1]);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    setenv("MARLUN_MACHINE", machine.c_str(), 1);
    setenv("USERPROFILE", "C:\\Documents and Settings\\demo", 1);
    execl(program, program, kInstallDir, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(input[0]);
  const bool pressed = write(input[1], "\r", 1) == 1;
  close(input[1]);
  int status = 0;
  rusage usage = {};
  wait4(child, &status, 0, &usage);
  const double seconds = Now() - start;
  *peakKib = usage.ru_maxrss;
  return pressed && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

}  // namespace

int main(int argc, char** argv) {
  const size_t megabytes = argc > 1 ? strtoul(argv[1], nullptr, 10) : 50;
  const int rounds = argc > 2 ? atoi(argv[2]) : 5;
  const char* program = argc > 3 ? argv[3] : MARLUN_PROGRAM;
  const std::string registry = RegistryOfSize(megabytes << 20);
  std::vector<double> floors;
  std::vector<double> runs;
  long peakKib = 0;
  for (int round = 0; round < rounds; ++round) {
    MachineFolder machine;
    machine.AddAll(PackageFiles(kInstallDir));
    machine.WriteRegistry(registry);
    std::ofstream(machine.Root() + "/floor.reg", std::ios::binary) << registry;

    std::string buffer;
    const double floorStart = Now();
    for (int cycle = 0; cycle < 3; ++cycle) {
      if (!FloorCycle(machine.Root(), "floor.reg", &buffer)) return 1;
    }
    floors.push_back(Now() - floorStart);
    std::string().swap(buffer);

    long peak = 0;
    const double run = RunHosted(program, machine.Root(), &peak);
    if (run < 0 || machine.ReadRegistry().find("\\marlith]") != std::string::npos) {
      fprintf(stderr, "whole_run_floor: the hosted run failed or left the package's key\n");
      return 1;
    }
    runs.push_back(run);
    peakKib = std::max(peakKib, peak);
  }
  const double size = static_cast<double>(registry.size());
  const double floor = Median(floors);
  const double run = Median(runs);
  printf(
      "| registry.reg | I/O floor (3 cycles) | whole hosted run | run / floor | peak memory | peak "
      "/ file |\n");
  printf("|---|---|---|---|---|---|\n");
  printf("| %.1f MB | %.0f ms | %.0f ms | %.2f | %.1f MB | %.2f |\n", size / 1048576, floor * 1000,
         run * 1000, run / floor, peakKib / 1024.0, peakKib * 1024.0 / size);
  printf("(medians of %d rounds; peak: the largest resident set of any round)\n", rounds);
  return 0;
}
