#pragma once
// The command line of account-generator-cli.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cli/engine/account_list.h"
#include "cli/engine/encoding.h"

// The exit statuses, as --help and the manual page give them.
enum ExitStatus {
    kDone = 0,
    kCannotWrite = 1,
    kNotTheList = 1,  // --verify: the file is not the list, or cannot be read
    kBadUse = 2,
    kOutOfMemory = 255,
};
// After signal n the status is this base plus n, as a shell reports it.
inline constexpr int kSignalBase = 128;

// Part `index` (1 ..= parts) of `parts` near-equal, contiguous parts of a list.
struct Shard {
    std::uint64_t index = 1;
    std::uint64_t parts = 1;
};

// Threads at most, for --jobs.
inline constexpr unsigned kMostJobs = 1024;

struct CliOptions {
    // The window's initial form: 3 Chinese characters, 5 digits, 100 accounts
    // (a test holds these against the form's table).
    std::int32_t letters = 0;
    std::int32_t hanzi = 3;
    std::int32_t digits = 5;
    bool countsGiven = false;            // any of the three on the command line
    std::optional<std::string> pattern;  // instead of the counts, UTF-8
    std::int32_t count = 100;
    std::optional<std::string> domain;  // UTF-8, without control characters
    std::optional<std::string> output;  // standard output when absent
    std::optional<std::string> verify;  // the file to check against the list; "-" for standard input
    std::optional<Encoding> encoding;   // absent: code page 936, or the terminal's
    std::optional<std::uint32_t> seed;
    std::optional<std::uint64_t> offset;  // accounts of the list skipped
    std::optional<Shard> shard;
    std::optional<unsigned> jobs;  // absent: one a processor
    bool unique = false;
    bool quiet = false;
    // A password beside each account: under these rules (the default rules
    // when only --password is given), from this seed or, without one, from
    // the system's secure source.
    bool password = false;
    std::optional<std::string> passwordRules;  // UTF-8, read when the list is planned
    std::optional<std::uint64_t> passwordSeed;
    std::optional<HashMethod> hash;  // a third field: each password's hash
    ListFormat format = ListFormat::Lines;
    bool header = false;         // a header row before the list's first line
    bool byteOrderMark = false;  // --encoding utf-8-bom: UTF-8 that starts with EF BB BF
};

enum class ParseOutcome { Run, Help, Version, BadUse };

// Reports bad use on standard error in the usual form.
ParseOutcome ParseCommandLine(int argc, char** argv, CliOptions& options);
void PrintHelp();
void PrintVersion();

// A whole number from 0 to `largest` in ASCII or full-width digits, blanks
// (ASCII or the ideographic space) allowed around it; nothing else.
std::optional<std::uint64_t> ParseWholeNumber(std::string_view utf8, std::uint64_t largest);
// The same, from 0 to kLargestCount.
std::optional<std::int32_t> ParseCount(std::string_view utf8);
// "I/N", two whole numbers with 1 <= I <= N.
std::optional<Shard> ParseShard(std::string_view utf8);
// Why a domain cannot be used, or nothing: it must not hold a line break or
// any other control character.
std::optional<std::string> DomainProblem(std::string_view utf8);
