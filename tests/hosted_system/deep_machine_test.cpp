// A machine folder deeper in the host than PATH_MAX: the stand-in finds its
// entries and tells where a handle's entry is from its own resolution, never
// from a host path of the whole depth.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "child_process.h"
#include "temp_folder.h"
#include "win32.h"

namespace {

// Removes name in dir and all below it, one level at a time (no path is
// longer than one name).
void RemoveTree(int dir, const char* name) {
  const int fd = openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    unlinkat(dir, name, 0);
    return;
  }
  DIR* listing = fdopendir(fd);
  if (listing == nullptr) {
    close(fd);
    return;
  }
  while (const dirent* entry = readdir(listing)) {
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
    if (entry->d_type == DT_DIR) {
      RemoveTree(fd, entry->d_name);
    } else {
      unlinkat(fd, entry->d_name, 0);
    }
  }
  closedir(listing);
  unlinkat(dir, name, AT_REMOVEDIR);
}

// Makes the folders of path below the current directory, and goes there.
bool MakeAndEnter(const char* path) {
  std::string part;
  for (const char* p = path;; ++p) {
    if (*p == '/' || *p == '\0') {
      if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
      if (chdir(part.c_str()) != 0) return false;
      part.clear();
      if (*p == '\0') return true;
    } else {
      part += *p;
    }
  }
}

// 22 folders of 200 letters above the machine (4,422 bytes of host path).
TEST(DeepMachine, EntriesAndRealPathsBelowPathMax) {
  const TempFolder base("marlun-deep-");
  const int status = RunInChild([&] {
    const std::string level(200, 'd');
    if (chdir(base.Path().c_str()) != 0) return 10;
    for (int i = 0; i < 22; ++i) {
      if (!MakeAndEnter(level.c_str())) return 11;
    }
    if (!MakeAndEnter("machine/drive_c/Apps/Marlith/doc")) return 12;
    const int file = open("LICENSE", O_WRONLY | O_CREAT, 0644);
    if (file < 0 || close(file) != 0) return 13;
    if (chdir("../../../../..") != 0) return 14;
    setenv("MARLUN_MACHINE", "machine", 1);
    const HANDLE folder = CreateFileA(
        "C:\\Apps\\Marlith\\doc", 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (folder == INVALID_HANDLE_VALUE) return 15;
    char real[MAX_PATH];
    const DWORD length = GetFinalPathNameByHandleA(folder, real, sizeof real,
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    CloseHandle(folder);
    if (length == 0 || strcmp(real, "\\\\?\\C:\\Apps\\Marlith\\doc") != 0) return 16;
    if (!DeleteFileA("C:\\Apps\\Marlith\\doc\\LICENSE")) return 17;
    if (!RemoveDirectoryA("C:\\Apps\\Marlith\\doc")) return 18;
    return 0;
  });
  const int baseFd = open(base.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  RemoveTree(baseFd, std::string(200, 'd').c_str());
  close(baseFd);
  EXPECT_EQ(status, 0) << "10-14: the machine could not be made; 15: not opened; 16: no real "
                          "path; 17, 18: not removed";
}

}  // namespace
