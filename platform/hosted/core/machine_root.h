// The machine folder the hosted services work on, named by MARLUN_MACHINE.
#ifndef MARLUN_HOSTED_MACHINE_ROOT_H
#define MARLUN_HOSTED_MACHINE_ROOT_H

// The folder's host path, read anew on every call (tests switch machines), or
// null when MARLUN_MACHINE is unset or empty.
const char* MachineRoot();

#endif
