/*
 * Turns the command line into CliOptions, driven by the kRows table. GetoptTable builds
 * getopt_long's long-option array and short-option string from the rows once. ParseCommandLine
 * then loops over getopt_long and maps each returned code back to its row with RowOf. It either
 * returns Help or Version at once, sets the row's bool member, or calls the row's Take function,
 * which checks the value, stores it and gives back a message when it refuses it. Every refusal
 * goes through BadUse, and the number parsers, PrintHelp and PrintVersion are exported for the
 * rest of the tool.
 */
#include "cli/options.h"

#include <getopt.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "cli/locale_text.h"
#include "cli/messages.h"
#include "cli/system_help.h"
#include "cli/translation.h"
#include "text/cp936.h"
#include "text/number.h"
#include "version.h"

namespace {

// A value refused: the message that says why.
using Problem = std::optional<std::string>;

// What an option does with its value (null for one that takes none), given
// the option as the user wrote it for messages.
using Take = Problem (*)(const char* value, const std::string& option, CliOptions& options);

// One option of the tool. getopt_long reports it by its letter or, when letter is 0, by kLongOnly
// plus its index in kRows, so a long-only row's position is part of its code. A row with neither
// take nor flag must carry an outcome other than Run, or ParseCommandLine would call a null take.
struct OptionRow {
    const char* name;
    char letter;                               // 0: no short form
    Take take;                                 // null: the option takes no value
    bool CliOptions::*flag = nullptr;          // what an option without a value sets
    ParseOutcome outcome = ParseOutcome::Run;  // Help and Version end the parsing there
};

// An option's value that is not one it takes: "invalid seed for --seed: 'x'"
// (`what` marked with N_), and `more`: what would do.
std::string Invalid(const char* what, const std::string& option, const char* value, const std::string& more = "") {
    // `what` arrives untranslated, marked with N_ only, and is translated here with _(); the value
    // as typed goes through ShowableInMessages before it is put between the quotes.
    const std::string shown = ShowableInMessages(value);
    return Format(_("invalid %s for %s: '%s'"), _(what), option.c_str(), shown.c_str()) + more;
}

// " (what would do)" after a message.
std::string Hint(const std::string& wanted) {
    // TRANSLATORS: a hint after a message, such as " (a number from 0 to 9)".
    return Format(_(" (%s)"), wanted.c_str());
}

// Leaves `into` untouched when the value is refused; the bounds are ParseCount's.
Problem TakeCount(const char* value, const std::string& option, std::int32_t& into) {
    const std::optional<std::int32_t> count = ParseCount(value);
    if (!count) return Invalid(N_("count"), option, value);
    into = *count;
    return std::nullopt;
}

// --letters, --hanzi, --digits: one count of the account's format.
Problem TakeFormatCount(const char* value, const std::string& option, CliOptions& options, std::int32_t& into) {
    // Set for any of the three before the value is checked; a refused value ends the parse anyway,
    // so the flag matters only when the count is taken.
    options.countsGiven = true;
    return TakeCount(value, option, into);
}

Problem TakeDomain(const char* value, const std::string& option, CliOptions& options) {
    // DomainProblem's text fills the "it holds %s" slot, such as "a line break (%s)"; the domain
    // is stored only when there is no problem.
    if (const Problem problem = DomainProblem(value)) {
        return Format(_("invalid domain for %s: it holds %s"), option.c_str(), problem->c_str());
    }
    options.domain = value;
    return std::nullopt;
}

Problem TakeOutput(const char* value, const std::string& option, CliOptions& options) {
    // "-" names standard output and clears any earlier -o, since the last one wins: "-o a.txt -o
    // -" writes to standard output. An empty name is refused, not stored.
    if (std::strcmp(value, "-") == 0) {
        options.output.reset();
    } else if (!*value) {
        return Invalid(N_("file name"), option, value);
    } else {
        options.output = value;
    }
    return std::nullopt;
}

Problem TakeEncoding(const char* value, const std::string& option, CliOptions& options) {
    std::string lower(value);
    // Lowers ASCII letters only, for the byte-order-mark spellings: "UTF8-BOM" becomes "utf8-bom"
    // and selects UTF-8 with a mark; any other name goes to ParseEncoding as typed.
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    // Recomputed on every --encoding, so a later "--encoding gbk" drops the mark that an earlier
    // "utf-8-bom" asked for.
    options.byteOrderMark = lower == "utf-8-bom" || lower == "utf8-bom";
    options.encoding = options.byteOrderMark ? std::optional<Encoding>(Encoding::Utf8) : ParseEncoding(value);
    if (options.encoding) return std::nullopt;
    return Invalid(N_("encoding"), option, value,
                   std::string("\n") + _("Valid encodings are: gbk (cp936, windows-936), utf-8 (utf8), utf-8-bom"));
}

Problem TakeHash(const char* value, const std::string& option, CliOptions& options) {
    options.hash = ParseHashMethod(value);
    // As with --encoding, the refusal adds a second line that lists the accepted values.
    if (options.hash) return std::nullopt;
    return Invalid(N_("hash method"), option, value,
                   std::string("\n") + _("Valid methods are: yescrypt, sha512crypt, bcrypt, argon2id"));
}

Problem TakeFormat(const char* value, const std::string& option, CliOptions& options) {
    // Exact, case-sensitive names: "CSV" is refused, unlike the byte-order-mark spellings of
    // --encoding, which are lowered first.
    const std::string_view name(value);
    if (name == "lines") {
        options.format = ListFormat::Lines;
    } else if (name == "csv") {
        options.format = ListFormat::Csv;
    } else if (name == "tsv") {
        options.format = ListFormat::Tsv;
    } else {
        return Invalid(N_("format"), option, value, std::string("\n") + _("Valid formats are: lines, csv, tsv"));
    }
    return std::nullopt;
}

Problem TakeSeed(const char* value, const std::string& option, CliOptions& options) {
    // The bound is the largest 32-bit value, so the cast below cannot wrap: "4294967296" is
    // refused by ParseWholeNumber and is not folded to 0.
    const auto seed = ParseWholeNumber(value, 4294967295u);
    if (!seed) return Invalid(N_("seed"), option, value, Hint(_("a number from 0 to 4294967295")));
    options.seed = static_cast<std::uint32_t>(*seed);
    return std::nullopt;
}

Problem TakeOffset(const char* value, const std::string& option, CliOptions& options) {
    // Written straight into options.offset; a refusal leaves it empty, and the parse stops there.
    options.offset = ParseWholeNumber(value, std::numeric_limits<std::uint64_t>::max());
    if (options.offset) return std::nullopt;
    return Invalid(N_("offset"), option, value, Hint(_("a number from 0 to 18446744073709551615")));
}

Problem TakeShard(const char* value, const std::string& option, CliOptions& options) {
    // ParseShard checks 1 <= I <= N itself, so "0/4" and "5/4" come back empty, just as a value
    // without a slash does.
    options.shard = ParseShard(value);
    if (options.shard) return std::nullopt;
    return Invalid(N_("shard"), option, value, Hint(_("I/N, whole numbers, 1 <= I <= N")));
}

Problem TakeJobs(const char* value, const std::string& option, CliOptions& options) {
    const auto jobs = ParseWholeNumber(value, kMostJobs);
    // ParseWholeNumber accepts 0, so zero jobs is refused here; the upper bound is kMostJobs,
    // which the hint quotes.
    if (!jobs || *jobs == 0) {
        return Invalid(N_("number of jobs"), option, value, Hint(Format(_("a number from 1 to %u"), kMostJobs)));
    }
    options.jobs = static_cast<unsigned>(*jobs);
    return std::nullopt;
}

Problem TakeVerify(const char* value, const std::string& option, CliOptions& options) {
    // Only an empty name is refused; "-" is kept as it is, to be read by the verifier as standard
    // input.
    if (!*value) return Invalid(N_("file name"), option, value);
    options.verify = value;
    return std::nullopt;
}

Problem TakePasswordRules(const char* value, const std::string&, CliOptions& options) {
    // Giving rules turns passwords on, so "--password-rules R" alone adds them without --password.
    options.passwordRules = value;  // read when the list is planned
    options.password = true;
    return std::nullopt;
}

Problem TakePasswordSeed(const char* value, const std::string& option, CliOptions& options) {
    // Takes the full 64-bit range, as --offset does.
    options.passwordSeed = ParseWholeNumber(value, std::numeric_limits<std::uint64_t>::max());
    if (options.passwordSeed) return std::nullopt;
    return Invalid(N_("password seed"), option, value, Hint(_("a number from 0 to 18446744073709551615")));
}

Problem TakeLetters(const char* value, const std::string& option, CliOptions& options) {
    return TakeFormatCount(value, option, options, options.letters);
}
Problem TakeHanzi(const char* value, const std::string& option, CliOptions& options) {
    return TakeFormatCount(value, option, options, options.hanzi);
}
Problem TakeDigits(const char* value, const std::string& option, CliOptions& options) {
    return TakeFormatCount(value, option, options, options.digits);
}
// Unlike the three format counts, --count does not set countsGiven, so -n may go with --pattern.
Problem TakeAccounts(const char* value, const std::string& option, CliOptions& options) {
    return TakeCount(value, option, options.count);
}
Problem TakePattern(const char* value, const std::string&, CliOptions& options) {
    // Any text is taken here, the empty one included.
    options.pattern = value;  // read when the list is made
    return std::nullopt;
}

// Every option the tool takes.
const OptionRow kRows[] = {
    {"letters", 0, &TakeLetters},
    {"hanzi", 0, &TakeHanzi},
    {"digits", 0, &TakeDigits},
    {"count", 'n', &TakeAccounts},
    {"pattern", 'p', &TakePattern},
    {"domain", 0, &TakeDomain},
    {"output", 'o', &TakeOutput},
    {"encoding", 'e', &TakeEncoding},
    {"seed", 's', &TakeSeed},
    {"unique", 'u', nullptr, &CliOptions::unique},
    {"offset", 0, &TakeOffset},
    {"shard", 0, &TakeShard},
    {"jobs", 'j', &TakeJobs},
    {"verify", 0, &TakeVerify},
    {"password", 0, nullptr, &CliOptions::password},
    {"password-rules", 0, &TakePasswordRules},
    {"password-seed", 0, &TakePasswordSeed},
    {"hash", 0, &TakeHash},
    {"format", 0, &TakeFormat},
    {"header", 0, nullptr, &CliOptions::header},
    {"quiet", 'q', nullptr, &CliOptions::quiet},
    {"help", 'h', nullptr, nullptr, ParseOutcome::Help},
    {"version", 'V', nullptr, nullptr, ParseOutcome::Version},
};
// Bounds the long-only codes in GetoptTable and in RowOf.
constexpr int kRowCount = static_cast<int>(sizeof kRows / sizeof kRows[0]);

// What getopt_long returns for an option without a letter: this plus its row.
constexpr int kLongOnly = 1000;

// The rows in getopt_long's terms.
struct GetoptTable {
    std::vector<option> longOptions;
    // The leading ':' has getopt_long tell a missing argument from an unknown
    // option, and say neither itself: the messages are ours, so that an
    // option as typed is shown safely.
    std::string shortOptions = ":";

    // Codes are letters for rows that have one and 1000 plus the row index otherwise: "letters" is
    // 1000 and "offset", at row 10, is 1010. The short string grows to ":n:p:o:e:s:uj:qhV", with a
    // ':' after each letter that takes a value.
    GetoptTable() {
        for (int row = 0; row < kRowCount; ++row) {
            const OptionRow& o = kRows[row];
            const int code = o.letter ? o.letter : kLongOnly + row;
            longOptions.push_back({o.name, o.take ? required_argument : no_argument, nullptr, code});
            if (o.letter) shortOptions += o.take ? std::string{o.letter, ':'} : std::string{o.letter};
        }
        // getopt_long finds the table's end at this all-zero entry.
        longOptions.push_back({nullptr, 0, nullptr, 0});
    }
};

const OptionRow* RowOf(int code) {
    // Long-only codes map straight back to their row by subtraction; letters are found by search.
    if (code >= kLongOnly && code < kLongOnly + kRowCount) return &kRows[code - kLongOnly];
    for (const OptionRow& row : kRows) {
        // row.letter must be nonzero: UsageProblem asks for RowOf(optopt) with optopt 0, which
        // would otherwise match the first long-only row.
        if (row.letter && row.letter == code) return &row;
    }
    return nullptr;
}

// getopt_long's ':' (a missing value) and '?' (an unknown option, or a value
// given to an option that takes none), said in our words.
std::string UsageProblem(int code, char** argv) {
    // The option as typed: a long one is its word (getopt_long has moved past
    // it; an unknown one leaves optopt 0), a short one its letter.
    const char* word = argv[optind - 1];
    // A missing value is told by the word itself, as getopt_long has stepped past "--seed" or "-s"
    // at the end of the line. For '?', getopt_long leaves optopt 0 only when the unknown option
    // was a long one.
    const bool longOption = code == ':' ? std::strncmp(word, "--", 2) == 0 : optopt == 0;
    const std::string letter(1, static_cast<char>(optopt));
    // A long word is cut at '=', so "--colour=red" is shown as "--colour" and the value stays out
    // of the message.
    const std::string shown = ShowableInMessages(longOption ? std::string(word, std::strcspn(word, "=")) : letter);
    if (code == ':') {
        return Format(longOption ? _("option '%s' requires an argument") : _("option requires an argument -- '%s'"),
                      shown.c_str());
    }
    // An option that takes no argument, given one ("--help=3"): known, so
    // optopt holds its code.
    if (const OptionRow* known = RowOf(optopt); known && !known->take) {
        return Format(_("option '--%s' doesn't allow an argument"), known->name);
    }
    // What remains is unknown: "-x" gives "invalid option -- 'x'", and a long word that matches no
    // option, or the start of more than one, gives the other message.
    return Format(longOption ? _("unrecognized or ambiguous option '%s'") : _("invalid option -- '%s'"), shown.c_str());
}

// Every refusal of the parse ends here, so each one prints its message and then the try-help line
// on standard error.
ParseOutcome BadUse(const std::string& message) {
    Complain(message);
    TryHelp();
    return ParseOutcome::BadUse;
}

}  // namespace

void PrintHelp() {
    // The text is gathered into one string and written by a single WriteLocaleText at the end;
    // each block is its own message for translation, and three of the blocks come from
    // cli/system_help.h.
    std::string help = Format(_("Usage: %s [OPTION]...\n"), kProgramName);
    help +=
        _("Write random accounts, one per line ended by CR LF: lowercase letters, then\n"
          "Chinese characters, then digits, as the window 账号生成器 makes them.\n"
          "\n");
    help +=
        _("      --letters N     lowercase letters per account (default: 0)\n"
          "      --hanzi N       Chinese characters per account (default: 3)\n"
          "      --digits N      digits per account (default: 5)\n"
          "  -p, --pattern P     the shape of every account, instead of the three counts:\n"
          "                      characters as they are, a class [a-z0-9_] or [张王李],\n"
          "                      \\d a digit, \\h one of the window's Chinese characters,\n"
          "                      each with {n}, {m,n} or ? after it; \\ before []{}?\\\n"
          "                      for the character. [a-z]{L}\\h{H}\\d{D} is the counts\n"
          "  -n, --count N       number of accounts (default: 100)\n"
          "      --domain D      append \"@D\" to every account; D holds no line break\n"
          "                      and no other control character\n");
    help += OutputOptionsHelp();
    help +=
        _("  -s, --seed N        read the tick count N at every seeding instead of the\n"
          "                      clock: the same command writes the same bytes.\n"
          "                      Without it the tool takes a seed from the system's\n"
          "                      secure random source and says it on standard error\n"
          "  -u, --unique        every account at most once, in an order keyed by the\n"
          "                      seed; refused at once when the format has fewer\n"
          "                      accounts than asked\n"
          "      --offset K      skip the first K accounts of the list (needs --seed):\n"
          "                      continues a list made before, without a repeat\n"
          "      --shard I/N     write only part I of N near-equal, contiguous parts of\n"
          "                      the list (needs --seed); parts 1 to N one after\n"
          "                      another are the whole list\n"
          "  -j, --jobs N        make the list on N threads (default: one a processor)\n"
          "                      with the same bytes\n"
          "      --verify FILE   read FILE (\"-\": standard input) and check it against\n"
          "                      the list that the other options describe, instead of\n"
          "                      writing it (needs --seed): says how many accounts\n"
          "                      were checked, or the first that differs, by its\n"
          "                      number in the list and its line in FILE\n"
          "  -q, --quiet         no progress bar, and no word of the seed chosen\n"
          "  -h, --help          show this help and exit\n"
          "  -V, --version       show the version and exit\n"
          "\n");
    help +=
        _("Passwords, after a tab at the end of each line:\n"
          "      --password      a password beside each account: 16 letters and digits\n"
          "                      without look-alikes (0 O o 1 l I | 5 S 2 Z 8 B), with\n"
          "                      a lowercase letter, a capital and a digit at least\n"
          "                      (90 bits of entropy)\n"
          "      --password-rules R\n"
          "                      passwords under rules R, as sites publish them:\n"
          "                      \"minlength: 8; maxlength: 12; required: lower;\n"
          "                      required: digit; allowed: [-_!]; max-consecutive: 2\"\n"
          "                      with the classes lower, upper, digit, special,\n"
          "                      ascii-printable, unicode and [characters];\n"
          "                      \"excluded: look-alikes\" leaves those out. Each\n"
          "                      allowed password is as likely as another, and the\n"
          "                      entropy is said on standard error\n"
          "      --password-seed N\n"
          "                      passwords made from N, the same at the same places\n"
          "                      whatever --jobs, --offset and --shard say: for test\n"
          "                      fixtures only, as anyone who has N makes them again.\n"
          "                      Without it they come from the system's secure random\n"
          "                      source, never from --seed: the same --seed gives the\n"
          "                      same accounts with new passwords\n"
          "      --hash METHOD   a third field: each password's hash in the crypt(3)\n"
          "                      form that user tables take, with a fresh salt:\n"
          "                      yescrypt, sha512crypt, bcrypt or argon2id (slow by\n"
          "                      design, on --jobs threads)\n"
          "A new file with passwords is readable by its owner only (mode 0600).\n"
          "--verify checks such a list by its accounts, each password against the\n"
          "rules and each hash against its password.\n"
          "\n");
    help +=
        _("Rows for spreadsheets:\n"
          "      --format F      lines (the default: the fields after a tab), csv\n"
          "                      (commas; a field with a comma or a quote in quotes,\n"
          "                      as RFC 4180 has it) or tsv (tabs)\n"
          "      --header        a first row naming the fields, in your language, where\n"
          "                      the list starts at its beginning (once for --shard)\n"
          "      --encoding utf-8-bom\n"
          "                      UTF-8 that starts with a byte-order mark, for the\n"
          "                      spreadsheets that need one; gbk, the default for a\n"
          "                      file, opens right in a Chinese Excel\n"
          "\n");
    help += NumbersAndCharacterSetHelp();
    help +=
        _("Without --unique the accounts are drawn as the window draws them, and may\n"
          "repeat: the list repeats itself after at most 8,388,608 accounts, whatever\n"
          "the format, and small classes are far from uniform ([ab]{8} gives 203 of\n"
          "its 256 accounts in 100,000). Without --seed the seed comes from the\n"
          "system's secure random source, so two batches share accounts only by\n"
          "chance. With --unique no account comes twice, at any count the format\n"
          "allows, every account is as likely as another, and the same --seed gives\n"
          "the same bytes in every version.\n"
          "\n");
    help +=
        _("A list is the same whatever --jobs says, and --offset and --shard cut it\n"
          "where the plain command would have written those lines. A unique list\n"
          "refuses an --offset plus --count past the accounts of its format.\n"
          "\n");
    help += ProgressAndExitHelp();
    WriteLocaleText(stdout, help);
}

void PrintVersion() {
    // The name and version are not looked up for translation; only the licence lines below are.
    WriteLocaleText(stdout, Format("%s %s\n"
                                   "Copyright (c) 2026 账号生成器开发组\n",
                                   kProgramName, kProgramVersion));
    WriteLocaleText(stdout, _("License: MIT <https://opensource.org/licenses/MIT>\n"
                              "This is free software: you are free to change and redistribute it.\n"
                              "There is NO WARRANTY, to the extent permitted by law.\n"));
}

// Reads a decimal number from 0 to `largest`. The text must be strict UTF-8. Leading zeros are
// kept, so "007" is 7, but a sign, a blank inside ("1 000") or nothing left after trimming is
// refused.
std::optional<std::uint64_t> ParseWholeNumber(std::string_view utf8, std::uint64_t largest) {
    const std::optional<Text> text = TextFromUtf8Strict(utf8);
    if (!text) return std::nullopt;
    // Full-width digits and the ideographic space read as the window reads
    // them: folded to their ASCII forms.
    const Text folded = FoldFullWidth(*text);
    std::string_view rest = folded.view();
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!rest.empty() && blank(rest.front())) rest.remove_prefix(1);
    while (!rest.empty() && blank(rest.back())) rest.remove_suffix(1);
    if (rest.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : rest) {
        if (c < '0' || c > '9') return std::nullopt;
        const unsigned digit = static_cast<unsigned>(c - '0');
        // Refuses before value * 10 + digit can pass `largest` or wrap. With largest 4294967295,
        // "4294967295" reaches 429496729 <= 4294967290 / 10 and is kept, while "4294967296" meets
        // 429496729 > 4294967289 / 10 = 429496728 and is refused.
        if (value > (largest - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::optional<std::int32_t> ParseCount(std::string_view utf8) {
    // The bound kLargestCount is checked by ParseWholeNumber, before the narrowing cast.
    const std::optional<std::uint64_t> value = ParseWholeNumber(utf8, kLargestCount);
    if (!value) return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

std::optional<Shard> ParseShard(std::string_view utf8) {
    // Splits at the first '/'. Each side is a whole number with its own blanks trimmed, so " 2 / 3
    // " reads as part 2 of 3, and "1/2/3" fails because "2/3" holds a non-digit.
    const std::size_t slash = utf8.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    constexpr std::uint64_t kLargest = std::numeric_limits<std::uint64_t>::max();
    const auto index = ParseWholeNumber(utf8.substr(0, slash), kLargest);
    const auto parts = ParseWholeNumber(utf8.substr(slash + 1), kLargest);
    // Zero parts is refused too, since an index of at least 1 would exceed it.
    if (!index || !parts || *index < 1 || *index > *parts) return std::nullopt;
    return Shard{*index, *parts};
}

std::optional<std::string> DomainProblem(std::string_view utf8) {
    // Gives back the fragment that TakeDomain puts after "it holds", or nothing for an acceptable
    // domain.
    const std::optional<Text> text = TextFromUtf8Strict(utf8);
    if (!text) return std::string(_("text that is not UTF-8"));
    // The Text's bytes are decoded as code page 936 into char16_t units, and the first line break
    // or control character found is named by CharacterCode.
    for (const char16_t c : DecodeCp936(text->view())) {
        // A line break is tested first, so it is reported as a line break even where
        // IsControlCharacter would also take it.
        const bool lineBreak = IsLineBreak(c);
        if (lineBreak || IsControlCharacter(c)) {
            const std::string code = CharacterCode(c);
            return Format(lineBreak ? _("a line break (%s)") : _("a control character (%s)"), code.c_str());
        }
    }
    return std::nullopt;
}

ParseOutcome ParseCommandLine(int argc, char** argv, CliOptions& options) {
    // Every argument is checked as UTF-8 before getopt_long sees any, so the complaint names the
    // argument by its position, 1 being the first after the program's name.
    for (int i = 1; i < argc; ++i) {
        if (!TextFromUtf8Strict(argv[i])) return BadUse(Format(_("argument %d is not valid UTF-8"), i));
    }
    // Built on the first call and kept for later ones.
    static const GetoptTable table;
    // opterr 0, together with the leading ':' of the short string, keeps getopt_long silent;
    // optind starts again at 1 so that each parse begins at argv[1].
    opterr = 0;
    optind = 1;
    for (;;) {
        // getopt_long fills index only when a long option matched, so -1 afterwards means the
        // short form was used.
        int index = -1;
        const int code = getopt_long(argc, argv, table.shortOptions.c_str(), table.longOptions.data(), &index);
        if (code == -1) break;
        if (code == ':' || code == '?') return BadUse(UsageProblem(code, argv));
        const OptionRow* row = RowOf(code);
        if (!row) return BadUse(_("unrecognized option"));
        // Help and Version return at once and leave later arguments unread: "-h --bogus" prints
        // help, while "--bogus -h" is refused first.
        if (row->outcome != ParseOutcome::Run) return row->outcome;
        if (row->flag) {
            // flag points to a bool member of CliOptions; such options only switch it on, so
            // repeating one changes nothing.
            options.*(row->flag) = true;
            continue;
        }
        // The option as the user wrote it, for messages.
        const std::string name = index >= 0 ? std::string("--") + row->name : std::string("-") + row->letter;
        // optarg holds this option's value, since every row with a take function is registered
        // with required_argument.
        if (const Problem problem = row->take(optarg, name, options)) return BadUse(*problem);
    }
    // Anything still left once getopt_long returns -1 is an operand, and the tool takes none.
    if (optind < argc) {
        return BadUse(Format(_("unexpected argument '%s'"), ShowableInMessages(argv[optind]).c_str()));
    }
    // Checked after the loop, so the refusal comes whichever order --pattern and the counts were
    // given in.
    if (options.pattern && options.countsGiven) {
        return BadUse(_("--pattern cannot go with --letters, --hanzi or --digits: the pattern says the whole account"));
    }
    return ParseOutcome::Run;
}
