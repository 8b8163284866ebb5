#pragma once
// What list a run makes, decided once from its options: the accounts' shape,
// the encoding and the domain in it, which accounts of the sequence, the
// seed, the threads; or why the options describe no list (a refusal, status
// 2, before anything is opened or written).

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "cli/engine/account_list.h"
#include "cli/engine/encoding.h"
#include "cli/options.h"

// What the plan depends on besides the options: facts of the run.
struct RunFacts {
    // Whether the output may be a terminal: standard output is one, or -o
    // names a character device (known for sure once it is open).
    bool mayBeTerminal = false;
    // The encoding of the terminal's character set, where it is code page
    // 936 or UTF-8: the lines for a terminal are made in it (in UTF-8 and
    // converted, where it is neither).
    std::optional<Encoding> terminalEncoding;
    std::uint32_t chosenSeed = 0;  // the seed where --seed gives none
    // A key from the system's secure source, for passwords without
    // --password-seed; nothing where the system gave none.
    std::optional<PasswordKey> secureKey;
    unsigned processors = 1;  // the threads where -j gives none
};

// The list for a file or a pipe (code page 936 unless --encoding says
// otherwise), and for a terminal where that differs; each a plan or the
// refusal of it.
using PlanOrRefusal = std::variant<ListPlan, std::string>;
struct ListPlans {
    PlanOrRefusal forFile;
    std::optional<PlanOrRefusal> forTerminal;  // nothing: the same as forFile
    // The plan for output that is, or is not, a terminal.
    const PlanOrRefusal& For(bool terminal) const { return terminal && forTerminal ? *forTerminal : forFile; }
};

// The plans, or the refusal where the options describe no list whatever the
// output turns out to be.
std::variant<ListPlans, std::string> PlanList(const CliOptions& options, const RunFacts& facts);
