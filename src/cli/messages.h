#pragma once
// account-generator-cli's word on standard error: "account-generator-cli: "
// and the message, in the locale's character set.

#include <string>
#include <string_view>

// The name the tool gives itself in messages.
inline constexpr const char* kProgramName = "account-generator-cli";

// "account-generator-cli: MESSAGE" and a line break, in UTF-8.
std::string ComplaintLine(std::string_view message);
void Complain(std::string_view message);
// Complains, and gives back `status` for the tool to end with.
int Fail(std::string_view message, int status);
// "Try 'account-generator-cli --help' for more information."
void TryHelp();

// A name that the user typed, in quotes ('list.txt'), as a message shows it.
std::string Quoted(const std::string& utf8);

// printf's formatting into a string; a translation may take the arguments in
// its own order ("%2$s"), on every system (cli/positional_format.h).
// (mingw-w64's printf, not Windows' own, which knows no %zu: its checks.)
#ifdef __MINGW32__
#define ACCOUNTS_PRINTF_FORMAT gnu_printf
#else
#define ACCOUNTS_PRINTF_FORMAT printf
#endif
std::string Format(const char* format, ...) __attribute__((format(ACCOUNTS_PRINTF_FORMAT, 1, 2)));
