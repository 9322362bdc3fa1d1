// The process environment as Windows reads it: names without regard to case.
#ifndef MARLUN_HOSTED_ENVIRONMENT_LOOKUP_H
#define MARLUN_HOSTED_ENVIRONMENT_LOOKUP_H

#include "win32_base.h"

// The value of name in the process environment: the entry spelled exactly
// so when there is one, otherwise the first whose name equals it ignoring
// ASCII case; null when none does.
const char* FindEnvironmentValue(const char* name);

// Answers a Windows text query: the text and its length when it fits in size
// characters with the terminator, otherwise the size it needs (terminator
// included) with the buffer untouched.
DWORD AnswerText(const char* text, char* buffer, DWORD size);

#endif
