#pragma once
// The running program's name without its folder (and without ".exe"), for
// the out-of-memory report: Linux's in program_name.cpp, Windows' in
// ../windows/program_name.cpp.

const char* ProgramShortName();
