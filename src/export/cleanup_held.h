#pragma once
// Holding off the clean-up that removes the writers' temporary files
// (export/temporary_files.h) while a record of them changes, and removing a
// file from within that clean-up.

// While it lives, the clean-up cannot run in the middle of what this thread
// does: on Linux every signal that can be held is held on this thread; on
// Windows the console's Ctrl+C, close and logoff handler waits for it (a
// lock for the whole process).
class CleanUpHeld {
public:
    CleanUpHeld();
    ~CleanUpHeld();
    CleanUpHeld(const CleanUpHeld&) = delete;
    CleanUpHeld& operator=(const CleanUpHeld&) = delete;

private:
    alignas(8) unsigned char before_[128];  // Linux: the signal mask before
};

// Removes a file by its name (UTF-8), from a signal handler too: no
// allocation, nothing that takes a lock.
void RemoveFileInHandler(const char* path);
