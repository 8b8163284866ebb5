#pragma once
// What the window asks of the system as it starts: Linux's answers are in
// process_start_unix.cpp, Windows' in process_start_win.cpp; the folder it
// started from is kept in process_start.cpp.

#include <QString>

// A write that fails (a reader that left, a file-size limit, a drive that is
// not ready) is an error to report, never the end of the program nor a
// dialog of the system's.
void TakeWriteFailuresAsErrors();

// The folder of the program file becomes the current folder.
void EnterProgramFolder();

// The folder the program was started from. Start-up makes the program's own
// folder the current directory; where the user was stays known for the save
// dialog, which opens there when the user has no usable home folder.
void RememberFolderAtStart();  // before the current directory changes
QString FolderAtStart();
