// A seam for tests: they watch every file call that names a path, and may act
// between two calls, as another process would, at a point they choose.
#ifndef MARLUN_HOSTED_FILE_CALL_OBSERVER_H
#define MARLUN_HOSTED_FILE_CALL_OBSERVER_H

// call is the Windows name ("CreateFileA"), path the path as passed.
using FileCallObserver = void (*)(void* state, const char* call, const char* path);

// Null for none, as in the program.
void SetFileCallObserver(FileCallObserver observer, void* state);

// Called by the file calls that name a path, at their start; by CreateFileA
// and GetFinalPathNameByHandleA once they have their answer.
void ObserveFileCall(const char* call, const char* path);

#endif
