// The one note of rows the host kept from being checked.
#include "core/host_shortfall.h"

#include <errno.h>

#include <atomic>

namespace {
std::atomic<bool> g_unchecked{false};  // the file and registry calls may come from several threads
}

void NoteUncheckedRow() { g_unchecked.store(true); }

void NoteIfHostShortage(int hostError) {
  if (hostError == EMFILE || hostError == ENFILE || hostError == ENOMEM || hostError == ENOBUFS) {
    NoteUncheckedRow();
  }
}

bool AnyUncheckedRow() { return g_unchecked.load(); }

void ForgetUncheckedRows() { g_unchecked.store(false); }
