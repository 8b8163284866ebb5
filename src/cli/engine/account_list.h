#pragma once
// The list that a command describes, made into bytes: accounts first ..
// first + count - 1 of one long sequence, on one thread or on several with
// the same bytes.
//
// The sequence is the window's (a plain list: every account seeds the random
// source three times, once a fragment) or a unique order (cli/unique_order.h).
// Every seeding of a plain list reads one fixed tick count, the list's seed
// (--seed, or one the tool chose), so the list can be entered at any
// account: continued, split, and made on several threads.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "cli/engine/account_shape.h"
#include "cli/engine/encoding.h"
#include "cli/engine/line_buffer.h"
#include "cli/engine/password_hash.h"
#include "cli/engine/password_maker.h"
#include "cli/engine/password_stream.h"
#include "cli/engine/pattern.h"

// How a line's fields are written: with a tab between them (lines, tsv), or
// with a comma and, where a field holds a comma or a quote, in quotes with
// its quotes doubled (csv, RFC 4180).
enum class ListFormat { Lines, Csv, Tsv };

// What list to make, in which bytes.
struct ListPlan {
    Pattern pattern;                         // the accounts' shape
    AccountShape shape;                      // the same in the encoding
    std::optional<std::string> domain;       // as it is written: code page 936 or UTF-8
    Encoding encoding = Encoding::Gbk;       // what the lines are made in
    std::uint32_t seed = 0;                  // the tick count every seeding reads
    std::optional<std::uint64_t> uniqueKey;  // a unique list, in this key's order
    std::uint64_t first = 0;                 // the account the output starts at
    std::uint64_t count = 0;
    unsigned jobs = 1;
    // A password beside each account, after a tab, drawn under the key with
    // the account's place; none where null.
    std::shared_ptr<const PasswordMaker> passwords;
    PasswordKey passwordKey{};
    PasswordKey passwordOverflowKey{};  // OverflowKey(passwordKey)
    // With passwords: a third field, the hash of each (of its UTF-8 form).
    std::optional<HashMethod> hash;
    ListFormat format = ListFormat::Lines;
    // Bytes before the first line: a byte-order mark, a header row.
    std::string prefix;
};

// Writes the plan's lines into `out`; 0 or the errno of the first failure.
int WriteList(const ListPlan& plan, LineBuffer& out, MadeLines& progress);

// The length of the plan's longest line, its line end included (the length
// of every line, for a shape of fixed length).
std::uint64_t MostLineBytes(const ListPlan& plan);
// Account `index` of the list (counted from 0, as plan.first is) with its
// line end.
std::string MakeLine(const ListPlan& plan, std::uint64_t index);
