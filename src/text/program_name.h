#pragma once
// The running program's name without its folder (and without ".exe"), for
// the out-of-memory report: Linux's in program_name_unix.cpp, Windows' in
// program_name_win.cpp.

const char* ProgramShortName();
