// The signals that end the program while it holds something that must be
// given back first (the terminal): SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1,
// SIGUSR2 and SIGALRM are only noted by the handler, and the program ends at
// the next safe point, in every wait it makes; SIGABRT (the abort path) can't
// wait, so it gives back at once through calls safe in a handler.
#ifndef MARLUN_HOSTED_TERMINATION_SIGNALS_H
#define MARLUN_HOSTED_TERMINATION_SIGNALS_H

// Notes the signals from now on; giveBack runs before the process ends by the
// signal noted, giveBackAtOnce (async-signal-safe) before it ends by SIGABRT.
// Without this call they keep their default action.
void CatchTerminationSignals(void (*giveBack)(), void (*giveBackAtOnce)());

// Ends the process by a noted signal, with its usual status, after giveBack.
void EndIfTerminationPending();

#endif
