// One run of marlun.exe as the options say, every check reported as it is
// made: the image's resources (full runs), the start, the dialog while the
// run works and after it, the close attempts, OK, the end and the exit code.
#ifndef MARLUN_TESTS_WINE_PROGRAM_RUN_H
#define MARLUN_TESTS_WINE_PROGRAM_RUN_H

#include "probe_options.h"

void RunAndCheckProgram(const ProbeOptions& options);

#endif
