// Key bytes from standard input when there is no terminal to draw in, so that
// `printf '\r' | marlun ...` presses OK.
#ifndef MARLUN_HOSTED_STDIN_KEYS_H
#define MARLUN_HOSTED_STDIN_KEYS_H

#include <stddef.h>

#include <vector>

#include "terminal/key_bytes.h"
#include "windowing/windowing_host.h"

// The keys of key_bytes.h, and ESC [ Z for Shift+Tab; other bytes stand for
// no key the dialog uses and are passed over.
std::vector<KeyAction> DecodeKeyBytes(const char* bytes, size_t size);

// The host that reads standard input only while the program waits for input,
// and ends the process (kInputEndedStatus) once it has ended.
const WindowingHost* StdinKeyHost();

#endif
