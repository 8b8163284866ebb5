#pragma once
// A signal that ends the program (Ctrl+C, a shutdown, a closed terminal, a
// timer or a user signal nobody handles) must not leave a half-written
// temporary file beside the user's file.

// For every signal whose default action ends the process (signal(7): Term
// and Core; on Windows the console's Ctrl+C, Ctrl+Break, close, logoff and
// shutdown, and abort()), the temporary files of writers being written are
// removed (the files they would replace stay as they were), then the signal
// takes its usual course: with `statusBase` 0 the process ends by the signal
// itself; otherwise it ends with the status `statusBase` plus the signal's
// number (128 + n, as a shell reports a signal; on Windows the number of the
// signal that stands for the event on Linux). A signal that the parent left
// ignored (nohup) stays ignored, and so does one that the program ignores
// before this call.
void RemoveTemporaryFilesOnSignals(int statusBase);
