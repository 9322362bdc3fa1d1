// A second program's thread that posts messages to the program's thread
// without pause, as another program on the same desktop may.
#ifndef MARLUN_TESTS_WINE_MESSAGE_FLOOD_H
#define MARLUN_TESTS_WINE_MESSAGE_FLOOD_H

#include <windows.h>

struct MessageFlood {
  HANDLE thread;
  DWORD target;      // the thread posted to
  DWORD durationMs;  // the flood stops by itself after this long
  volatile LONG stop;
  volatile LONG posted;
};

// Starts posting to the thread; the flood stops by itself after durationMs.
bool StartMessageFlood(DWORD threadId, DWORD durationMs, MessageFlood* flood);

// Whether the flood is still going.
bool FloodRunning(const MessageFlood& flood);

// Stops the flood and waits for its thread; the number of messages posted.
LONG StopMessageFlood(MessageFlood* flood);

#endif
