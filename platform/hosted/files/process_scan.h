// What other processes hold of a file or directory, read from /proc without
// touching their files: a descriptor's inode and mount from fdinfo (the
// mount's device from that process's mountinfo), a mapping's device and
// inode from maps, an image or current directory by statx that may not
// sync with the file system. So a stalled FUSE or a hung network mount that
// another process uses can't stall us. A process that is gone counts for
// nothing, and so does one /proc shows nothing of (another user's, when not
// root); one we can't look into for want of descriptors or memory, or a /proc
// that can't be listed, makes the answer unknown, never "free".
#ifndef MARLUN_HOSTED_PROCESS_SCAN_H
#define MARLUN_HOSTED_PROCESS_SCAN_H

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "core/file_identity.h"

// A three-way answer: a check that can't answer says so.
enum class Seen { No, Yes, Unknown };

// What the processes that /proc shows hold of a file (ourselves left out).
struct ProcessUse {
  bool open = false;     // a descriptor, not one that only names the file (O_PATH)
  bool mapped = false;   // a mapping
  bool running = false;  // the image of a process
  bool unknown = false;  // some process could not be looked into
};

// Which uses a scan looks for.
struct ScanFor {
  bool descriptors = false;
  bool mappings = false;
  bool images = false;
};

ProcessUse ScanProcesses(const struct stat& status, ScanFor what);

// Whether the directory is the current directory of any process, ours included.
Seen IsCurrentDirectoryOfAProcess(const struct stat& status);

// The fields of /proc/PID/fdinfo/N the scan reads.
struct FdInfo {
  bool hasFlags = false;
  unsigned long long flags = 0;  // octal in the file
  bool hasMountId = false;
  unsigned long long mountId = 0;
  bool hasInode = false;
  unsigned long long inode = 0;
};
FdInfo ParseFdInfo(const char* text);

// The device (major, minor) of one line of a mountinfo file when the line is
// of mount id.
bool MountinfoLineDevice(const char* line, unsigned long long mountId, unsigned* major,
                         unsigned* minor);

// Whether one line of /proc/PID/maps maps that file.
bool MapsLineIsOf(const char* line, FileIdentity file);

#endif
