// The program's name on Linux, as the C library keeps it
// (program_name_win.cpp has Windows').

#include <errno.h>

#include "text/program_name.h"

const char* ProgramShortName() { return program_invocation_short_name; }
