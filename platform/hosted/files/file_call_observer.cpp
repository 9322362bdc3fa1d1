// The one observer of file calls that tests may set; the program sets none.
#include "files/file_call_observer.h"

namespace {

FileCallObserver g_observer = nullptr;  // set by tests only
void* g_observerState = nullptr;

}  // namespace

void SetFileCallObserver(FileCallObserver observer, void* state) {
  g_observer = observer;
  g_observerState = state;
}

void ObserveFileCall(const char* call, const char* path) {
  if (g_observer != nullptr) g_observer(g_observerState, call, path != nullptr ? path : "");
}
