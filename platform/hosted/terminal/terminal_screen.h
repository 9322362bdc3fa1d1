// The terminal screen: draws the active dialog centred in the terminal with
// ncurses and turns keys and mouse clicks into hosted input.
#ifndef MARLUN_HOSTED_TERMINAL_SCREEN_H
#define MARLUN_HOSTED_TERMINAL_SCREEN_H

#include "windowing/windowing_host.h"

// Takes over the terminal on standard input and output; null when it can't
// (TERM unset or unknown, or a terminal that can't move the cursor).
// SIGTERM, SIGHUP and SIGINT give the terminal back before the process ends.
const WindowingHost* StartTerminalScreen();

// Gives the terminal back as it was.
void StopTerminalScreen();

#endif
