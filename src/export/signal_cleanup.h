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

// Holds back every signal that can be held while it lives, on this thread
// (on Windows: the console's Ctrl+C, close and logoff handler waits).
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    alignas(8) unsigned char before_[128];  // the signal mask before
};

// Removes a file by its name (UTF-8), from a signal handler too.
void RemoveFileInHandler(const char* path);
