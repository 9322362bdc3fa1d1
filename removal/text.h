// Bounded NUL-terminated text helpers for fixed buffers; no C runtime needed.
#ifndef MARLUN_REMOVAL_TEXT_H
#define MARLUN_REMOVAL_TEXT_H

unsigned TextLength(const char* text);

// True when a and b hold the same bytes.
bool SameText(const char* a, const char* b);

// Writes the concatenation of parts into buffer (capacity counts the
// terminator). Returns false and leaves buffer empty when it would not fit.
bool JoinText(char* buffer, unsigned capacity, const char* const* parts, unsigned count);

#endif
