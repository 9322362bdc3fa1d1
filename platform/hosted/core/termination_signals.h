// SIGTERM, SIGINT and SIGHUP while the program holds something that must be
// given back first (the terminal): the handler only notes the signal; the
// program ends at the next safe point, in every wait it makes.
#ifndef MARLUN_HOSTED_TERMINATION_SIGNALS_H
#define MARLUN_HOSTED_TERMINATION_SIGNALS_H

// Notes the three signals from now on; giveBack runs before the process ends
// by the signal noted. Without this call they keep their default action.
void CatchTerminationSignals(void (*giveBack)());

// Ends the process by a noted signal, with its usual status, after giveBack.
void EndIfTerminationPending();

#endif
