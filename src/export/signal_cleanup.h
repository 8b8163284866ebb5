#pragma once
// A signal that ends the program (Ctrl+C, a shutdown, a closed terminal, a
// timer or a user signal nobody handles) must not leave a half-written
// temporary file beside the user's file.

// For every signal whose default action ends the process (signal(7): Term
// and Core), the temporary files of writers being written are removed (the
// files they would replace stay as they were), then the signal takes its
// usual course: `exitStatus` 0 ends the process by the signal itself; another
// value ends it with that status plus the signal's number (128 + n, as a
// shell reports a signal). A signal that the parent left ignored (nohup)
// stays ignored, and so does one that the program ignores before this call.
void RemoveTemporaryFilesOnSignals(int exitStatus);
