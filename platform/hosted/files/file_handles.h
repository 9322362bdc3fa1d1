// What a file handle of the stand-in holds: the entry it was opened on, kept
// open by descriptor, so that every call through it acts on that entry.
#ifndef MARLUN_HOSTED_FILE_HANDLES_H
#define MARLUN_HOSTED_FILE_HANDLES_H

#include <sys/stat.h>

#include <string>

#include "core/file_identity.h"
#include "files/drive_folder.h"
#include "win32_base.h"

struct HostedFile {
  HostFd drive;      // the drive's (or share's) folder, to tell where the entry really is
  HostFd entry;      // O_PATH descriptor of the entry (of a link itself, when so opened)
  HostFd parent;     // the directory the entry was found in; invalid for a drive
                     // root and for the target a link led to
  std::string name;  // the entry's host name in parent
  // Where the resolution found the entry: host names from the drive folder,
  // '/'-joined ("" for the drive's root). Unknown for the target a link led to.
  std::string path;
  bool pathKnown = false;
  char driveLetter = 0;   // 'A'..'Z', on a drive
  std::string shareName;  // on a share, its host names "server\share"
  DWORD attributes = 0;
  DWORD access = 0;  // as asked of CreateFileA
  DWORD share = 0;
  FileIdentity identity;  // the entry's, for the other handles of the same file
};

// The open file a handle stands for, or null (SetLastError) for anything else.
HostedFile* HostedFileOf(HANDLE handle);

// Why an open of the file with status asking access and sharing share can't
// be made beside the handles open now: ERROR_ACCESS_DENIED while its deletion
// is pending, ERROR_SHARING_VIOLATION when a share mode forbids it, else
// ERROR_SUCCESS. DeleteFileA and RemoveDirectoryA ask as their own open would.
DWORD RefusalByOpenHandles(const struct stat& status, DWORD access, DWORD share);

// Whether a handle is open on an entry below the directory with status (not
// on the directory itself). A handle whose place can't be told counts as below.
bool HasOpenHandleBelow(const struct stat& directory);

// Marks the file a handle holds for deletion when its last handle closes
// (through the handle's parent and name, if they still name it), or takes
// the mark back.
void SetDeletePending(const HostedFile& file, bool pending);

#endif
