// Removes one file or directory at the path Windows would delete, through no
// link (junction, symbolic link, mount point) on the way, whoever made it.
#ifndef MARLUN_REMOVAL_LINK_SAFE_REMOVAL_H
#define MARLUN_REMOVAL_LINK_SAFE_REMOVAL_H

#include "run_context.h"
#include "win32.h"

typedef decltype(&CharNextA) CharNextFunction;

// Every system call the walk makes, in one table: the system's own in a run,
// staged ones in tests.
struct WalkCalls {
  decltype(&GetFullPathNameA) getFullPathName;
  decltype(&CreateFileA) createFile;
  decltype(&GetFinalPathNameByHandleA) getFinalPathName;  // null before Vista
  decltype(&GetFileInformationByHandle) getFileInformation;
  decltype(&SetFileInformationByHandle) setFileInformation;  // null before Vista
  decltype(&CloseHandle) closeHandle;
  CharNextFunction charNext;
};

// The system's calls; the two that older Windows lacks are looked up here,
// once for a run.
WalkCalls SystemWalkCalls();

// A full path's \\?\ form ("\\?\UNC\" for a share) is at most this long.
constexpr unsigned kStepPathSize = kPathBufferSize + 8;
// The directories a run remembers; a row that needs more is refused.
constexpr unsigned kMaxVerified = 64;

// A directory a walk verified: the \\?\ path it was opened by, and where it
// really was (its real path in NT form).
struct VerifiedDirectory {
  char step[kStepPathSize];
  char real[kStepPathSize];
};

// One run's calls, the directories it verified (so that none is walked twice)
// and the walk's buffers, kept off the stack, whose frames stay under a page.
struct LinkSafeRun {
  WalkCalls calls;
  VerifiedDirectory* next;  // after the last verified: the step being opened
  const char* parent;       // the real path of the step before, in verified
  VerifiedDirectory verified[kMaxVerified + 1];
  char full[kPathBufferSize];  // the row's path made absolute
  char steps[kStepPathSize];   // its \\?\ form, cut after the target
};

// Writes the \\?\ form of a full path as GetFullPathNameA makes it ("C:\a",
// "\\server\share\a", "\\?\..." or "\\.\...") into path. Returns how many
// names after the "\\?\" its root holds: 1 for a drive or volume ("C:"), 3
// for a share ("UNC", server, share); 0 when it does not fit or is no full path.
unsigned SplitSteps(const char* full, char (&path)[kStepPathSize]);

// Where the name that starts at path[start] ends: at the next backslash
// character or the end of path.
unsigned NameEnd(const char* path, unsigned start, CharNextFunction next);

// True when child is parent, a backslash unless parent ends in one, and one
// name that is not empty: the same characters, not only the same bytes.
bool DirectChild(const char* parent, const char* child, CharNextFunction next);

// Makes path absolute once (GetFullPathNameA), then opens its root and each
// directory on the way by the \\?\ form of that path up to it, each as
// itself: each real path (NT form) must be a direct child of the one before,
// so nothing is reached through a link or a mounted volume. Last the target
// the same way (by its full path where that form would pass MAX_PATH),
// itself too when it is a link, whose real path must be a
// direct child of the last directory's; it must be a directory or not, as
// asked, and is deleted through its handle, a directory only when empty. A
// directory verified once in the run is not opened again. Every failure
// leaves everything as it was, and so does a system without
// GetFinalPathNameByHandleA or SetFileInformationByHandle.
void RemoveWithoutLinks(LinkSafeRun& run, const char* path, bool directory);

#endif
