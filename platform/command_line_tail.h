// Derives the command-line tail a GUI entry point receives from a full command line.
#ifndef MARLUN_PLATFORM_COMMAND_LINE_TAIL_H
#define MARLUN_PLATFORM_COMMAND_LINE_TAIL_H

// Skips the program's name (a quoted name ends at its closing quote, otherwise
// at the first character of code 32 or less), then the blanks and control
// characters (codes 1 to 32) after it. Returns a pointer into commandLine.
const char* CommandLineTail(const char* commandLine);

#endif
