// The walk behind every file, directory and shortcut row: pure steps (split
// by character, "is a direct child of") over one table of system calls.
#include "link_safe_removal.h"

#include "system_function.h"
#include "text.h"

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens path as itself, never through a link at its end, and reads where it
// really is into run.next; the handle when that is a direct child of
// run.parent (or the step is the root), else null, never an invalid handle.
HANDLE OpenStep(LinkSafeRun& run, const char* path, DWORD access, DWORD flags, bool root) {
  const WalkCalls& calls = run.calls;
  const HANDLE handle = calls.createFile(path, access, kShareAll, nullptr, OPEN_EXISTING,
                                         flags | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  const DWORD length = calls.getFinalPathName(handle, run.next->real, kStepPathSize,
                                              FILE_NAME_NORMALIZED | VOLUME_NAME_NT);
  if (length != 0 && length < kStepPathSize &&
      (root || DirectChild(run.parent, run.next->real, calls.charNext))) {
    return handle;
  }
  calls.closeHandle(handle);
  return nullptr;
}

// Makes run.parent the real path of the step run.steps[0..end), from the run's
// memory or by opening it as itself. False when it can't be opened or is not
// a direct child of the step before, and once the run's memory is full. A
// step that is a link or a file passes here as itself, and then no next step
// can be a direct child of it: what is reached through a link (or a volume
// mounted there) has the real path of where it really is.
bool VerifyDirectory(LinkSafeRun& run, unsigned end, bool root) {
  VerifiedDirectory& next = *run.next;
  for (unsigned i = 0; i < end; ++i) next.step[i] = run.steps[i];
  next.step[end] = '\0';
  for (const VerifiedDirectory* known = run.verified; known != run.next; ++known) {
    if (SameText(known->step, next.step)) {
      run.parent = known->real;
      return true;
    }
  }
  if (run.next == run.verified + kMaxVerified) return false;
  const HANDLE handle =
      OpenStep(run, next.step, FILE_READ_ATTRIBUTES, FILE_FLAG_BACKUP_SEMANTICS, root);
  if (handle == nullptr) return false;
  run.calls.closeHandle(handle);
  run.parent = next.real;
  ++run.next;
  return true;
}

// Opens the target at path as itself and deletes it through that handle
// when it really is a direct child of run.parent. A file row opens without
// backup semantics, which no directory opens without; a directory row checks.
void RemoveTarget(LinkSafeRun& run, const char* path, bool directory) {
  const WalkCalls& calls = run.calls;
  const HANDLE handle = OpenStep(run, path, DELETE | FILE_READ_ATTRIBUTES,
                                 directory ? FILE_FLAG_BACKUP_SEMANTICS : 0, false);
  if (handle == nullptr) return;
  BY_HANDLE_FILE_INFORMATION info;
  if (!directory || (calls.getFileInformation(handle, &info) &&
                     (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)) {
    FILE_DISPOSITION_INFO disposition = {TRUE};
    calls.setFileInformation(handle, FileDispositionInfo, &disposition, sizeof disposition);
  }
  calls.closeHandle(handle);
}

}  // namespace

WalkCalls SystemWalkCalls() {
  WalkCalls calls;
  calls.getFullPathName = GetFullPathNameA;
  calls.createFile = CreateFileA;
  calls.getFinalPathName =
      KernelFunction<decltype(&GetFinalPathNameByHandleA)>("GetFinalPathNameByHandleA");
  calls.getFileInformation = GetFileInformationByHandle;
  calls.setFileInformation =
      KernelFunction<decltype(&SetFileInformationByHandle)>("SetFileInformationByHandle");
  calls.closeHandle = CloseHandle;
  calls.charNext = CharNextA;
  return calls;
}

unsigned NameEnd(const char* path, unsigned start, CharNextFunction next) {
  const char* at = path + start;
  while (*at != '\0' && *at != '\\') at = next(at);
  return static_cast<unsigned>(at - path);
}

unsigned SplitSteps(const char* full, char (&path)[kStepPathSize]) {
  const bool twoSeparators = full[0] == '\\' && full[1] == '\\';
  const bool device = twoSeparators && (full[2] == '?' || full[2] == '.') && full[3] == '\\';
  // "\\.\" and "\\?\" name the same namespace; a share is "\\?\UNC\server\share\".
  const char* const parts[] = {device || !twoSeparators ? "\\\\?\\" : "\\\\?\\UNC\\",
                               full + (device          ? 4
                                       : twoSeparators ? 2
                                                       : 0)};
  if ((!twoSeparators && full[1] != ':') || !JoinText(path, kStepPathSize, parts, 2)) return 0;
  for (unsigned i = 0; i < 4; ++i) {
    if (path[4 + i] != "UNC\\"[i]) return 1;
  }
  return 3;
}

bool DirectChild(const char* parent, const char* child, CharNextFunction next) {
  unsigned length = 0;
  for (; parent[length] != '\0'; ++length) {
    if (parent[length] != child[length]) return false;
  }
  // Child's characters must end where parent's bytes end, and the last of
  // them tells whether a separator must follow. (An empty parent fails too:
  // its "last character" is then child's first.)
  const char* at = child;
  const char* last = child;
  while (at < child + length) {
    last = at;
    at = next(at);
  }
  if (at != child + length) return false;
  if (*last != '\\') {
    if (*at != '\\') return false;
    ++at;
  }
  const unsigned name = NameEnd(at, 0, next);
  return name != 0 && at[name] == '\0';
}

// Invariant of the walk: run.parent is the real path of the step before,
// reached from the root by direct children only. Each step is opened by its
// whole \\?\ path, so a link on the way, there from the start or swapped in
// at any moment, shows in the real path of the step after it.
void RemoveWithoutLinks(LinkSafeRun& run, const char* path, bool directory) {
  const WalkCalls& calls = run.calls;
  if (calls.getFinalPathName == nullptr || calls.setFileInformation == nullptr) return;
  const DWORD length = calls.getFullPathName(path, kPathBufferSize, run.full, nullptr);
  unsigned rootNames =
      length != 0 && length < kPathBufferSize ? SplitSteps(run.full, run.steps) : 0;
  if (rootNames == 0) return;
  for (unsigned start = 4;;) {
    const unsigned end = NameEnd(run.steps, start, calls.charNext);
    const char after = run.steps[end];
    if (end == start) return;  // an empty name, or the root alone
    if (rootNames != 0) {
      // The root's names, each with its separator; the root is opened once they are all there.
      if (after != '\\' || (--rootNames == 0 && !VerifyDirectory(run, end + 1, true))) return;
    } else if (after == '\0' || (directory && run.steps[end + 1] == '\0')) {
      // A directory may be named with one trailing separator, as
      // RemoveDirectoryA takes it. A target whose long path form would pass
      // MAX_PATH is opened by its full path, which the system makes again as it is.
      run.steps[end] = '\0';
      return RemoveTarget(run, end < MAX_PATH ? run.steps : run.full, directory);
    } else if (!VerifyDirectory(run, end, false)) {
      return;
    }
    start = end + 1;
  }
}
