// Rows the host kept the stand-in from checking: a safety check that could
// not answer (out of descriptors or memory, an unreadable /proc) refused its
// row, as one that can't answer must. The process entry says so once, at the
// end, and ends with a status of its own, so that such a run is never taken
// for one in which every row was weighed.
#ifndef MARLUN_HOSTED_CORE_HOST_SHORTFALL_H
#define MARLUN_HOSTED_CORE_HOST_SHORTFALL_H

// Notes that a check could not answer and its row was refused.
void NoteUncheckedRow();

// Notes it when hostError is one the host's shortage gives (EMFILE, ENFILE,
// ENOMEM, ENOBUFS) rather than one about the file itself.
void NoteIfHostShortage(int hostError);

// Whether a row was refused so since the start (or the last ForgetUncheckedRows).
bool AnyUncheckedRow();

// For tests that check the note.
void ForgetUncheckedRows();

#endif
