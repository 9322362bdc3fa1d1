// Requests for what only the X side can do under Wine (real keys, real clicks,
// screenshots), answered by the runner script; without a runner, keys and
// clicks are made here with SendInput, as on a real Windows desktop.
#ifndef MARLUN_TESTS_WINE_RUNNER_LINK_H
#define MARLUN_TESTS_WINE_RUNNER_LINK_H

// With a runner (the default), requests go out as "ask <request>" lines;
// without one they are carried out by the program itself.
void SetRunnerAttached(bool attached);
bool RunnerAttached();

// Prints "ask <request>" and waits for the runner's "done" on standard input.
// Requests: "key <xdotool keys>", "click <x> <y>", "shot <x> <y> <width> <height>",
// "link <path>|<target>", "unlink <path>" (a user's link, made on the host).
// Without a runner: keys and clicks through SendInput; anything else is refused.
bool AskRunner(const char* format, ...) __attribute__((format(printf, 1, 2)));

#endif
