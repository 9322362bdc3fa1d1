// The machine folder the hosted services work on, named by MARLUN_MACHINE and
// opened once: every service finds its entries from that one descriptor, so
// that renaming or linking parts of the host never leads a call elsewhere.
#ifndef MARLUN_HOSTED_MACHINE_ROOT_H
#define MARLUN_HOSTED_MACHINE_ROOT_H

// The open machine folder, or -1 when MARLUN_MACHINE is unset, empty or names
// no directory that can be read and searched, or one that holds neither
// registry.reg nor a drive folder. Opened on first use and kept; opened anew
// only when MARLUN_MACHINE names another folder (tests switch machines).
int MachineRootFd();

// Which opening of the machine folder MachineRootFd() answers: it changes
// whenever the folder is opened anew, so work done once per machine can tell.
unsigned MachineRootGeneration();

// Why the machine folder can't be used, as a line for the user (no newline,
// the folder's name with its control bytes escaped), or null when
// MachineRootFd() is open.
const char* MachineRootProblem();

#endif
