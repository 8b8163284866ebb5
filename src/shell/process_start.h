#pragma once
// What the window asks of the system as it starts: Linux's answers are in
// process_start_unix.cpp, Windows' in process_start_win.cpp.

// A write that fails (a reader that left, a file-size limit, a drive that is
// not ready) is an error to report, never the end of the program nor a
// dialog of the system's.
void TakeWriteFailuresAsErrors();

// The folder of the program file becomes the current folder.
void EnterProgramFolder();
