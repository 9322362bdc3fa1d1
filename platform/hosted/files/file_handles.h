// What a file handle of the stand-in holds: the entry it was opened on, kept
// open by descriptor, so that every call through it acts on that entry.
#ifndef MARLUN_HOSTED_FILE_HANDLES_H
#define MARLUN_HOSTED_FILE_HANDLES_H

#include <string>

#include "files/drive_folder.h"
#include "win32_base.h"

struct HostedFile {
  HostFd drive;      // the drive folder, to tell where the entry really is
  HostFd entry;      // O_PATH descriptor of the entry (of a link itself, when so opened)
  HostFd parent;     // the directory the entry was found in; invalid for a drive
                     // root and for the target a link led to
  std::string name;  // the entry's host name in parent
  // Where the resolution found the entry: host names from the drive folder,
  // '/'-joined ("" for the drive's root). Unknown for the target a link led to.
  std::string path;
  bool pathKnown = false;
  char driveLetter = 0;  // 'A'..'Z'
  DWORD attributes = 0;
};

// The open file a handle stands for, or null (SetLastError) for anything else.
HostedFile* HostedFileOf(HANDLE handle);

#endif
