// Requests to the runner script for what only the X side can do: real keys,
// real clicks and screenshots.
#ifndef MARLUN_TESTS_WINE_RUNNER_LINK_H
#define MARLUN_TESTS_WINE_RUNNER_LINK_H

// Prints "ask <request>" and waits for the runner's "done" on standard input.
// Requests: "key <xdotool keys>", "click <x> <y>", "shot <x> <y> <width> <height>".
bool AskRunner(const char* format, ...) __attribute__((format(printf, 1, 2)));

#endif
