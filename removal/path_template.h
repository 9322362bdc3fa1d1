// Expands the placeholders %i, %s and %w of a path template in place.
#ifndef MARLUN_REMOVAL_PATH_TEMPLATE_H
#define MARLUN_REMOVAL_PATH_TEMPLATE_H

// buffer holds the template on entry and, when the result is true, the
// expansion. capacity counts the terminator. False when the expansion would
// need capacity characters or more (or the template is longer than the
// private copy can hold); the buffer then still holds the template.
bool ExpandPathTemplate(char* buffer, unsigned capacity, const char* installDir,
                        const char* systemDir, const char* windowsDir);

#endif
