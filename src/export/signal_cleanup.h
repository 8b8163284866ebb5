#pragma once
// A signal that ends the program (Ctrl+C, a shutdown, a closed terminal) must
// not leave a half-written temporary file beside the user's file.

// For SIGINT, SIGTERM, SIGHUP and SIGQUIT: the temporary files of writers
// being written are removed (the files they would replace stay as they were),
// then the signal takes its usual course: `exitStatus` 0 ends the process by
// the signal itself; another value ends it with that status plus the signal's
// number (128 + n, as a shell reports a signal).
void RemoveTemporaryFilesOnSignals(int exitStatus);
