// The thread's message queue inside the stand-in: posting, the key state the
// queue's retrieval leaves behind, and clean-up when windows go.
#ifndef MARLUN_HOSTED_MESSAGE_QUEUE_H
#define MARLUN_HOSTED_MESSAGE_QUEUE_H

#include "win32.h"

// Appends a message for a window, as PostMessage does.
void PostToQueue(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Raw input, routed to a window only when it is taken from the queue.
void QueueKeyEvent(BYTE virtualKey, bool down);
void QueueMouseEvent(POINT screenPoint, bool down);

// Whether the key was down as of the last key message taken from the queue.
bool KeyIsDown(BYTE virtualKey);

// Drops the posted messages of a window and its children (it is being destroyed).
void DropMessagesFor(HWND window);

// Empties the queue, clears the quit flag and the key state.
void ClearMessageQueue();

#endif
