// The four directory strings of one removal run, and how they are gathered.
#ifndef MARLUN_REMOVAL_RUN_CONTEXT_H
#define MARLUN_REMOVAL_RUN_CONTEXT_H

constexpr unsigned kDirBufferSize = 260;   // MAX_PATH, terminator included
constexpr unsigned kPathBufferSize = 520;  // an expanded path, terminator included
constexpr unsigned kMaxInstallDirChars = 259;

struct RunContext {
  char installDir[kMaxInstallDirChars + 1];
  char systemDir[kDirBufferSize];
  char windowsDir[kDirBufferSize];
  // Profile (or Windows directory) followed by "\Desktop\"; empty when that
  // would not fit, and then the shortcut row is skipped.
  char desktopDir[kDirBufferSize];
};

// Fills the context from the command-line tail, the directory queries and USERPROFILE.
RunContext BuildRunContext(const char* commandLineTail);

#endif
