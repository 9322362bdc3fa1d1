// Text from outside (the environment) made safe for a line on a terminal.
#ifndef MARLUN_HOSTED_CORE_MESSAGE_TEXT_H
#define MARLUN_HOSTED_CORE_MESSAGE_TEXT_H

#include <stddef.h>

// Copies text into out (size bytes, NUL-terminated) with control bytes (below
// 0x20, 0x7F, the C1 controls 0x80-0x9F and the 0xC2 that starts one in
// UTF-8) and backslashes written as \xNN and \\, so that it can
// neither break the line nor reach the terminal as a command. Text that does
// not fit is cut at a whole escape and ends in "...".
void EscapeForMessage(const char* text, char* out, size_t size);

#endif
