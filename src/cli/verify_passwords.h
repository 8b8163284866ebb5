#pragma once
// --verify FILE for a list with passwords, which no run makes twice: each
// line's account is held against the list's, exactly as a list without
// passwords is; its password must keep the rules; and with --hash its hash
// must be the hash of its password. The first line that fails is said, by
// its number in the file and its account's in the list.

#include "cli/engine/account_list.h"
#include "cli/options.h"

#include <string>

// Reads the open file `fd`, named `file` in messages (`shown` where it is
// named as itself); the exit status: 0 every line as described, 1 not, or
// not readable.
int VerifyListWithPasswords(const CliOptions& options, const ListPlan& plan, int fd, const std::string& file,
                            const std::string& shown);
