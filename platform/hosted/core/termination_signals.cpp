// Deferred termination signals: noted in the handler, acted on at safe points.
#include "core/termination_signals.h"

#include <signal.h>

#include <initializer_list>

namespace {

volatile sig_atomic_t g_pendingSignal = 0;
void (*g_giveBack)() = nullptr;  // set once, before any signal is noted

void NoteSignal(int signalNumber) { g_pendingSignal = signalNumber; }

}  // namespace

void CatchTerminationSignals(void (*giveBack)()) {
  g_giveBack = giveBack;
  struct sigaction action = {};
  action.sa_handler = NoteSignal;  // no SA_RESTART: a blocking wait returns EINTR
  sigemptyset(&action.sa_mask);
  for (int signalNumber : {SIGTERM, SIGHUP, SIGINT}) sigaction(signalNumber, &action, nullptr);
}

void EndIfTerminationPending() {
  const int signalNumber = g_pendingSignal;
  if (signalNumber == 0) return;
  if (g_giveBack != nullptr) g_giveBack();
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}
