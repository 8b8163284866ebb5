#pragma once
// Holding signals back while a shared record changes, and removing a file
// from a signal handler: what the temporary-file records
// (export/temporary_files.h) need of the system.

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
