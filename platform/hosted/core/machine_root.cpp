// Opens the machine folder once for every hosted service.
#include "core/machine_root.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <string>

#include "core/message_text.h"

namespace {

struct OpenMachine {
  std::string named;  // MARLUN_MACHINE when the folder was opened
  int fd = -1;
  unsigned generation = 0;  // counts the openings
  char problem[512] = "";
};

std::mutex g_machineMutex;  // the file and registry calls may come from several threads
OpenMachine g_machine;      // the process's one open machine folder

// Stands for "holds neither registry.reg nor a drive folder" in Describe.
constexpr int kNoMachineInside = -1;

void Describe(const char* root, int hostError) {
  const char* why = hostError == ENOENT    ? "does not exist"
                    : hostError == ENOTDIR ? "is not a directory"
                    : hostError == EACCES  ? "can't be read and searched"
                    : hostError == kNoMachineInside
                        ? "holds neither registry.reg nor a drive folder"
                        : strerror(hostError);
  char shown[400];
  EscapeForMessage(root, shown, sizeof shown);
  snprintf(g_machine.problem, sizeof g_machine.problem,
           "MARLUN_MACHINE names '%s', which %s; it must name the machine folder to work on", shown,
           why);
}

// A folder that can be listed but not searched opens, and then no name in it
// can be found: its "." must be found too.
int OpenSearchableFolder(const char* root) {
  const int fd = open(root, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  const int searched = openat(fd, ".", O_PATH | O_CLOEXEC);
  if (searched >= 0) {
    close(searched);
    return fd;
  }
  const int why = errno;
  close(fd);
  errno = why;
  return -1;
}

// A machine folder holds registry.reg or a drive folder (drive_a ... drive_z,
// a directory): nothing is made in a folder that holds neither (/, a home).
bool HoldsAMachine(int fd) {
  struct stat status;
  if (fstatat(fd, "registry.reg", &status, AT_SYMLINK_NOFOLLOW) == 0) return true;
  char drive[] = "drive_a";
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    drive[6] = letter;
    if (fstatat(fd, drive, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode)) {
      return true;
    }
  }
  return false;
}

}  // namespace

int MachineRootFd() {
  const char* root = getenv("MARLUN_MACHINE");
  if (root == nullptr) root = "";
  std::lock_guard<std::mutex> hold(g_machineMutex);
  if (g_machine.fd >= 0 && g_machine.named == root) return g_machine.fd;
  if (g_machine.fd >= 0) close(g_machine.fd);
  g_machine.named = root;
  g_machine.fd = -1;
  ++g_machine.generation;
  if (root[0] == '\0') {
    snprintf(g_machine.problem, sizeof g_machine.problem,
             "MARLUN_MACHINE is not set; it must name the machine folder to work on");
    return -1;
  }
  g_machine.fd = OpenSearchableFolder(root);
  if (g_machine.fd < 0) {
    Describe(root, errno);
  } else if (!HoldsAMachine(g_machine.fd)) {
    close(g_machine.fd);
    g_machine.fd = -1;
    Describe(root, kNoMachineInside);
  }
  return g_machine.fd;
}

unsigned MachineRootGeneration() {
  MachineRootFd();
  std::lock_guard<std::mutex> hold(g_machineMutex);
  return g_machine.generation;
}

const char* MachineRootProblem() {
  if (MachineRootFd() >= 0) return nullptr;
  std::lock_guard<std::mutex> hold(g_machineMutex);
  return g_machine.problem;
}
