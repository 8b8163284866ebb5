#pragma once
// What account-generator-cli asks of the operating system where Linux and
// Windows answer differently: Linux's answers are in system_unix.cpp, Windows'
// in system_win.cpp.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Once, first thing: one heap for every thread, a file-size limit an error
// to report rather than the end, the standard streams taking bytes as they
// are.
void PrepareSystem();

// The arguments as the system passed them; on Windows, from the wide command
// line, in UTF-8 (main's own are in the ANSI code page, which loses what it
// cannot hold).
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// The processors this process may run on.
unsigned ProcessorCount();
// 64 bits from the system's random source; nothing where it has none.
std::optional<std::uint64_t> SystemRandom();
// A number of this moment and this process, where there is no random source.
std::uint64_t MomentAndProcess();

// Whether descriptor `fd` (0, 1 or 2) is a terminal, a console on Windows.
bool IsTerminal(int fd);
// Whether `path` names a character device, which may be a terminal.
bool IsCharacterDevice(const std::string& path);
// A file opened for reading its bytes as they are; -1 with errno.
int OpenForReading(const std::string& path);
