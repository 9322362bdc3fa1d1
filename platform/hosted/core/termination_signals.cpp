// Deferred termination signals: noted in the handler, acted on at safe points.
#include "core/termination_signals.h"

#include <signal.h>

#include <initializer_list>

namespace {

volatile sig_atomic_t g_pendingSignal = 0;
void (*g_giveBack)() = nullptr;  // set once, before any signal is noted
void (*g_giveBackAtOnce)() = nullptr;

void NoteSignal(int signalNumber) { g_pendingSignal = signalNumber; }

// Runs once (SA_RESETHAND); abort() then ends the process by SIGABRT.
// Also sent from outside: raised again once given back, now by its default action.
void GiveBackOnAbort(int signalNumber) {
  if (g_giveBackAtOnce != nullptr) g_giveBackAtOnce();
  raise(signalNumber);
}

}  // namespace

void CatchTerminationSignals(void (*giveBack)(), void (*giveBackAtOnce)()) {
  g_giveBack = giveBack;
  g_giveBackAtOnce = giveBackAtOnce;
  struct sigaction action = {};
  action.sa_handler = NoteSignal;  // no SA_RESTART: a blocking wait returns EINTR
  sigemptyset(&action.sa_mask);
  for (int signalNumber : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM}) {
    sigaction(signalNumber, &action, nullptr);
  }
  struct sigaction onAbort = {};
  onAbort.sa_handler = GiveBackOnAbort;
  onAbort.sa_flags = SA_RESETHAND;
  sigfillset(&onAbort.sa_mask);
  sigaction(SIGABRT, &onAbort, nullptr);
}

void EndIfTerminationPending() {
  const int signalNumber = g_pendingSignal;
  if (signalNumber == 0) return;
  if (g_giveBack != nullptr) g_giveBack();
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}
