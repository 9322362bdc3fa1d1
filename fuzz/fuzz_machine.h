// A machine folder for a fuzz target: made once under the temporary
// directory, named by MARLUN_MACHINE, removed when the process exits.
#ifndef MARLUN_FUZZ_FUZZ_MACHINE_H
#define MARLUN_FUZZ_FUZZ_MACHINE_H

#include <string>

// The folder's host path; the first call creates it (with drive_c/).
const std::string& FuzzMachine();

// Writes a file of the machine (relative host path), creating its parents.
void WriteMachineFile(const std::string& relative, const std::string& bytes);

#endif
