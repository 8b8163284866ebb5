#include "cli/options.h"

#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "text/cp936.h"
#include "text/number.h"
#include "version.h"

namespace {

enum Option : int { kLetters = 1000, kHanzi, kDigits, kDomain };

const option kOptions[] = {
    {"letters", required_argument, nullptr, kLetters},
    {"hanzi", required_argument, nullptr, kHanzi},
    {"digits", required_argument, nullptr, kDigits},
    {"count", required_argument, nullptr, 'n'},
    {"domain", required_argument, nullptr, kDomain},
    {"output", required_argument, nullptr, 'o'},
    {"encoding", required_argument, nullptr, 'e'},
    {"seed", required_argument, nullptr, 's'},
    {"unique", no_argument, nullptr, 'u'},
    {"quiet", no_argument, nullptr, 'q'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};
constexpr const char* kShortOptions = "n:o:e:s:uqhV";

void TryHelp() { std::fprintf(stderr, "Try '%s --help' for more information.\n", kProgramName); }

ParseOutcome BadUse(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", kProgramName, message.c_str());
    TryHelp();
    return ParseOutcome::BadUse;
}

std::string Lowercase(std::string_view name) {
    std::string lower(name);
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower;
}

}  // namespace

void PrintHelp() {
    std::printf(
        "Usage: %s [OPTION]...\n"
        "Write random accounts, one per line ended by CR LF: lowercase letters, then\n"
        "Chinese characters, then digits, as the window 账号生成器 makes them.\n"
        "\n"
        "      --letters N     lowercase letters per account (default: 0)\n"
        "      --hanzi N       Chinese characters per account (default: 3)\n"
        "      --digits N      digits per account (default: 5)\n"
        "  -n, --count N       number of accounts (default: 100)\n"
        "      --domain D      append \"@D\" to every account; D holds no line break\n"
        "                      and no other control character\n"
        "  -o, --output FILE   write to FILE instead of standard output (\"-\" is\n"
        "                      standard output); an existing FILE is replaced only\n"
        "                      once every line is written, and stays as it was if\n"
        "                      anything fails or a signal ends the tool\n"
        "  -e, --encoding E    gbk (also cp936, windows-936): code page 936 as the\n"
        "                      window exports it; or utf-8 (utf8). Without it, a file\n"
        "                      or a pipe gets code page 936, and a terminal gets the\n"
        "                      character set of the locale, so that it shows the\n"
        "                      characters\n"
        "  -s, --seed N        read the tick count N at every seeding instead of the\n"
        "                      clock: the same command writes the same bytes\n"
        "  -u, --unique        every account at most once, in an order keyed by --seed\n"
        "                      (or by the clock); refused at once when the format has\n"
        "                      fewer accounts than --count asks for\n"
        "  -q, --quiet         no progress bar\n"
        "  -h, --help          show this help and exit\n"
        "  -V, --version       show the version and exit\n"
        "\n"
        "Counts are whole numbers from 0 to 2147483647, in ASCII or full-width\n"
        "digits; blanks around them are allowed. A format of three zero counts is\n"
        "refused.\n"
        "\n"
        "Without --unique the accounts are drawn as the window draws them, and may\n"
        "repeat: the list repeats itself after at most 8,388,608 accounts, whatever\n"
        "the format. With --unique no account comes twice, at any count the format\n"
        "allows, and the same --seed gives the same bytes in every version.\n"
        "\n"
        "A progress bar is shown on standard error when it is a terminal and the\n"
        "output is not.\n"
        "\n"
        "Exit status: 0 done; 1 the output could not be written (a message names it\n"
        "and the reason); 2 bad use; 255 out of memory; 128+N after signal N.\n",
        kProgramName);
}

void PrintVersion() {
    std::printf(
        "%s %s\n"
        "Copyright (c) 2026 账号生成器开发组\n"
        "License: MIT <https://opensource.org/licenses/MIT>\n"
        "This is free software: you are free to change and redistribute it.\n"
        "There is NO WARRANTY, to the extent permitted by law.\n",
        kProgramName, kProgramVersion);
}

std::optional<std::int32_t> ParseCount(std::string_view utf8) {
    const std::optional<Text> text = TextFromUtf8(utf8);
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
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > 2147483647u) return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

std::optional<Encoding> ParseEncoding(std::string_view name) {
    const std::string lower = Lowercase(name);
    if (lower == "gbk" || lower == "cp936" || lower == "windows-936") return Encoding::Gbk;
    if (lower == "utf-8" || lower == "utf8") return Encoding::Utf8;
    return std::nullopt;
}

std::optional<Encoding> EncodingOfCharacterSet(std::string_view characterSet) {
    if (const auto encoding = ParseEncoding(characterSet)) return encoding;
    // The sets that hold the generated characters with the same bytes.
    const std::string lower = Lowercase(characterSet);
    if (lower == "gb2312" || lower == "euc-cn" || lower == "gb18030") return Encoding::Gbk;
    return std::nullopt;
}

std::optional<std::string> DomainProblem(std::string_view utf8) {
    const std::optional<Text> text = TextFromUtf8(utf8);
    if (!text) return std::string("text that is not UTF-8");
    for (const char16_t c : DecodeCp936(text->view())) {
        const bool lineBreak = c == u'\n' || c == u'\r' || c == u'\u0085' || c == u'\u2028' || c == u'\u2029';
        if (lineBreak || c < 0x20 || c == 0x7F) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
            return std::string(lineBreak ? "a line break" : "a control character") + " (" + code + ")";
        }
    }
    return std::nullopt;
}

ParseOutcome ParseCommandLine(int argc, char** argv, CliOptions& options) {
    for (int i = 1; i < argc; ++i) {
        if (!TextFromUtf8(argv[i])) return BadUse("argument " + std::to_string(i) + " is not valid UTF-8");
    }
    opterr = 1;
    optind = 1;
    auto count = [](const char* option, const char* text, std::int32_t& into) {
        const std::optional<std::int32_t> value = ParseCount(text);
        if (!value) {
            std::fprintf(stderr, "%s: invalid count for %s: '%s'\n", kProgramName, option, text);
            TryHelp();
            return false;
        }
        into = *value;
        return true;
    };
    for (;;) {
        int index = -1;
        const int option = getopt_long(argc, argv, kShortOptions, kOptions, &index);
        if (option == -1) break;
        // The option as the user wrote it, for messages.
        const std::string name =
            index >= 0 ? std::string("--") + kOptions[index].name : std::string("-") + char(option);
        switch (option) {
        case kLetters:
            if (!count(name.c_str(), optarg, options.letters)) return ParseOutcome::BadUse;
            break;
        case kHanzi:
            if (!count(name.c_str(), optarg, options.hanzi)) return ParseOutcome::BadUse;
            break;
        case kDigits:
            if (!count(name.c_str(), optarg, options.digits)) return ParseOutcome::BadUse;
            break;
        case 'n':
            if (!count(name.c_str(), optarg, options.count)) return ParseOutcome::BadUse;
            break;
        case kDomain:
            if (const auto problem = DomainProblem(optarg)) {
                return BadUse("invalid domain for " + name + ": it holds " + *problem);
            }
            options.domain = optarg;
            break;
        case 'o':
            if (std::strcmp(optarg, "-") == 0) {
                options.output.reset();
            } else if (!*optarg) {
                return BadUse("invalid file name for " + name + ": ''");
            } else {
                options.output = optarg;
            }
            break;
        case 'e':
            options.encoding = ParseEncoding(optarg);
            if (!options.encoding) {
                return BadUse("invalid encoding for " + name + ": '" + optarg +
                              "'\nValid encodings are: gbk (cp936, windows-936), utf-8 (utf8)");
            }
            break;
        case 's': {
            char* end = nullptr;
            errno = 0;
            const unsigned long long value = std::strtoull(optarg, &end, 10);
            if (!*optarg || *end || errno || value > 0xFFFFFFFFull || optarg[0] == '-' || optarg[0] == '+' ||
                optarg[0] == ' ') {
                return BadUse("invalid seed for " + name + ": '" + optarg + "' (a number from 0 to 4294967295)");
            }
            options.seed = static_cast<std::uint32_t>(value);
            break;
        }
        case 'u': options.unique = true; break;
        case 'q': options.quiet = true; break;
        case 'h': return ParseOutcome::Help;
        case 'V': return ParseOutcome::Version;
        default:  // getopt_long has said what is wrong
            TryHelp();
            return ParseOutcome::BadUse;
        }
    }
    if (optind < argc) return BadUse(std::string("unexpected argument '") + argv[optind] + "'");
    return ParseOutcome::Run;
}
