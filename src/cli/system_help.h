#pragma once
// The parts of --help that speak of the system the tool runs on: how a file
// is written and what a terminal or console gets, how arguments and
// messages are read and written, what the progress bar needs, and the exit
// statuses (signals on Linux, Ctrl+C and Ctrl+Break on Windows). Each
// system's words stand in its own file: system_help_unix.cpp and
// system_help_win.cpp. Translated, in UTF-8.

#include <string>

// The -o and -e options, as the option list gives them.
std::string OutputOptionsHelp();
// What numbers may be, and in which character set arguments are read and
// messages written.
std::string NumbersAndCharacterSetHelp();
// When the progress bar is shown, and the exit statuses.
std::string ProgressAndExitHelp();
