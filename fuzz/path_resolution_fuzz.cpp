// Fuzzes hosted path resolution on a machine whose drive holds links out of
// it (absolute, climbing, to "/", loops): no lookup ends outside the drive
// folder, no DeleteFileA or RemoveDirectoryA touches anything outside it, and
// the path grammar agrees with the tests' own model of it.
#include <fuzzer/FuzzedDataProvider.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "files/drive_folder.h"
#include "files/windows_path.h"
#include "fuzz_machine.h"
#include "win32.h"
#include "windows_path_model.h"

namespace fs = std::filesystem;

namespace {

// Writable files and empty directories outside the drive folders: the first
// that an escaping deletion would take.
const char* const kCanaries[] = {"canary.txt", "outside/Marlith/doc/README.HTM",
                                 "outside/Marlith/marlun.exe", "outside/empty/"};

std::string g_driveFolder;  // realpath of drive_c

void BuildDrive() {
  const std::string& root = FuzzMachine();
  std::error_code ignored;
  fs::remove_all(root + "/drive_c", ignored);
  fs::remove_all(root + "/drive_d", ignored);
  for (const char* file :
       {"drive_d/keep.txt", "drive_c/Apps/Marlith/doc/README.HTM",
        "drive_c/Apps/Marlith/marlun.exe", "drive_c/Apps/file.txt", "drive_c/canary.txt"}) {
    WriteMachineFile(file, "x");
  }
  fs::create_directories(root + "/drive_c/Apps/Empty");
  fs::create_directory_symlink(root + "/outside", root + "/drive_c/Escape");
  fs::create_directory_symlink("../../..", root + "/drive_c/Apps/Up");
  fs::create_directory_symlink("/", root + "/drive_c/Root");
  fs::create_directory_symlink("/Apps", root + "/drive_c/AbsIn");
  fs::create_symlink("Loop", root + "/drive_c/Loop");
  fs::create_symlink("../canary.txt", root + "/drive_c/Apps/CanaryLink");
  fs::create_symlink(root + "/canary.txt", root + "/drive_c/HostCanary");
  fs::create_symlink("/nowhere", root + "/drive_c/Dangling");
}

void BuildCanaries() {
  for (const char* canary : kCanaries) {
    const std::string path = FuzzMachine() + "/" + canary;
    if (path.back() == '/') {
      fs::create_directories(path);
    } else {
      WriteMachineFile(canary, "canary");
    }
  }
}

void CheckCanaries() {
  for (const char* canary : kCanaries) {
    struct stat status;
    if (lstat((FuzzMachine() + "/" + canary).c_str(), &status) != 0) abort();
  }
}

std::string FdPath(int fd) {
  char target[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
  return length > 0 ? std::string(target, static_cast<size_t>(length)) : std::string();
}

bool InsideDrive(const std::string& path) {
  return path == g_driveFolder ||
         path.compare(0, g_driveFolder.size() + 1, g_driveFolder + "/") == 0;
}

// The grammar against the model: same validity, root and names (a device,
// as the last name or the root of the device namespace, is a valid path
// there, refused by the calls).
void CompareWithModel(const std::string& text, const WindowsPath& current) {
  WindowsLocation modelCurrent;
  modelCurrent.drive = 'c';
  modelCurrent.names = current.names;
  const ResolvedPath expected = ResolveWindowsPath(text, modelCurrent);
  WindowsPath got;
  const bool valid = ParseWindowsPath(text.c_str(), current, &got) == ERROR_SUCCESS;
  if (valid && (got.reservedDevice || got.absentDevice)) return;
  if (valid != expected.valid) abort();
  if (!valid) return;
  if (got.server != expected.location.server || got.share != expected.location.share) abort();
  if (!IsOnShare(got) && got.drive != expected.location.drive - 'a' + 'A') abort();
  if (got.names != expected.location.names) abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  BuildDrive();
  BuildCanaries();
  char real[PATH_MAX];
  if (realpath((FuzzMachine() + "/drive_c").c_str(), real) == nullptr) abort();
  g_driveFolder = real;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const int operation = input.ConsumeIntegralInRange(0, 2);
  std::string text = input.ConsumeRemainingBytesAsString();
  text = text.substr(0, text.find('\0'));

  WindowsPath current;
  current.names = {"Apps"};
  CompareWithModel(text, current);

  BOOL removed = FALSE;
  if (operation == 0) {
    WindowsPath path;
    DriveEntry entry;
    if (ParseWindowsPath(text.c_str(), current, &path) == ERROR_SUCCESS && path.drive == 'C' &&
        FindDriveEntry(path, &entry) == ERROR_SUCCESS) {
      if (!InsideDrive(FdPath(entry.parent.get()))) abort();
    }
  } else if (operation == 1) {
    removed = DeleteFileA(text.c_str());
  } else {
    removed = RemoveDirectoryA(text.c_str());
  }
  CheckCanaries();
  if (removed) BuildDrive();
  return 0;
}
