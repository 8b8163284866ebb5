#pragma once
// What each system's twin of the signal clean-up (signal_cleanup_unix.cpp,
// signal_cleanup_win.cpp) does, and the one rule its handlers follow
// (signal_cleanup.cpp).

// Installs a handler for everything that ends the program on this system.
void InstallSignalCleanUp();

// What every handler does first: removes the temporary files; then, with a
// status base, ends the process with the base plus `signal`. Otherwise it
// returns, and the handler lets the ending take its usual course.
// Async-signal-safe.
void CleanUpAfterSignal(int signal);
