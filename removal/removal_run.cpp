// One small function per kind of row, chosen by one switch.
#include "removal_run.h"

#include "key_path.h"
#include "link_safe_removal.h"
#include "path_template.h"
#include "removal_table.h"
#include "text.h"
#include "win32.h"

namespace {

// True for an install directory that is empty or only separators: the
// templates would then name the drive root, or a server (\\doc\...).
bool NamesNoDirectory(const char* installDir) {
  while (*installDir == '\\' || *installDir == '/') ++installDir;
  return *installDir == '\0';
}

// Expands a row's template into path; false when the row must be skipped.
bool ExpandRowPath(const RunContext& context, const char* target, char (&path)[kPathBufferSize]) {
  if (NamesNoDirectory(context.installDir)) return false;
  const char* const parts[] = {target};
  if (!JoinText(path, kPathBufferSize, parts, 1)) return false;
  return ExpandPathTemplate(path, kPathBufferSize, context.installDir, context.systemDir,
                            context.windowsDir);
}

// A File or Directory row.
void RemovePathRow(LinkSafeRun& run, const RunContext& context, const RemovalEntry& entry,
                   bool directory) {
  char path[kPathBufferSize];
  if (ExpandRowPath(context, entry.target, path)) RemoveWithoutLinks(run, path, directory);
}

void DeleteKeyRow(const RemovalEntry& entry) {
  HKEY key = OpenKeyPath(entry.target);
  if (key == nullptr) return;
  RegDeleteKeyA(key, entry.name);
  RegCloseKey(key);
}

void DeleteValueRow(const RemovalEntry& entry) {
  HKEY key = OpenKeyPath(entry.target);
  if (key == nullptr) return;
  RegDeleteValueA(key, entry.name);
  RegCloseKey(key);
}

void DeleteShortcutRow(LinkSafeRun& run, const RunContext& context, const RemovalEntry& entry) {
  if (context.desktopDir[0] == '\0') return;
  char path[kPathBufferSize];
  const char* const parts[] = {context.desktopDir, entry.target, ".lnk"};
  if (JoinText(path, kPathBufferSize, parts, 3)) RemoveWithoutLinks(run, path, false);
}

void RemoveRow(LinkSafeRun& run, const RunContext& context, const RemovalEntry& entry) {
  switch (entry.kind) {
    case EntryKind::File: RemovePathRow(run, context, entry, false); break;
    case EntryKind::Directory: RemovePathRow(run, context, entry, true); break;
    case EntryKind::RegistryKey: DeleteKeyRow(entry); break;
    case EntryKind::RegistryValue: DeleteValueRow(entry); break;
    case EntryKind::DesktopShortcut: DeleteShortcutRow(run, context, entry); break;
  }
}

}  // namespace

void RunRemoval(const RunContext& context, const ProgressSink& sink) {
  RunRemovalWith(context, sink, SystemWalkCalls());
}

void RunRemovalWith(const RunContext& context, const ProgressSink& sink, const WalkCalls& calls) {
  // One run at a time in a process; its memory of verified directories starts
  // empty. It is reached through a pointer the optimiser doesn't follow: code
  // over a static's own address needs a relocation at every use, for which
  // marlun.exe has no room.
  static LinkSafeRun memory;
  LinkSafeRun* volatile where = &memory;
  LinkSafeRun& run = *where;
  run.calls = calls;
  run.next = run.verified;
  sink.setProgress(sink.state, 0);
  for (unsigned i = 0; i < kRemovalTableSize; ++i) {
    RemoveRow(run, context, RemovalTable[i]);
    sink.setProgress(sink.state, static_cast<int>(100 * i / kRemovalTableSize));
    sink.pumpPending(sink.state);
  }
  sink.setProgress(sink.state, 100);
}
