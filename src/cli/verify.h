#pragma once
// --verify FILE: the list that the options describe, made as it would be
// written (its threads, its offset and shard included) and held against
// FILE, streaming. The outcome is said: on standard output how many accounts
// were checked when they are all the same; on standard error, otherwise, the
// first account that differs by its number in the list and by its line in
// the file, with what was expected and what was found, or by how much the
// file is short or long, or that it ends inside an account.

#include "cli/engine/account_list.h"
#include "cli/options.h"

// The exit status: 0 the same, 1 not the same or not readable.
int VerifyList(const CliOptions& options, const ListPlan& plan);
