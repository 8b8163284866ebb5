// account-generator-cli: the window's accounts for scripts and large volumes.
//
// Without --unique, the same fragment steps, seeding and line format as
// "生成账号" (accounts/fragment_steps.h); with --unique, every account of the
// format at most once (cli/unique_order.h). A list with a seed can be entered
// anywhere, so --offset and --shard take a slice of it and --jobs makes it on
// several threads, all with the bytes of the one list (cli/account_list.h).
// Memory does not grow with the count. The lines go to standard output or,
// safely, to a file; a signal or a lack of memory leaves the old file as it
// was and nothing behind.

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <vector>

#include "accounts/account_format.h"
#include "cli/account_list.h"
#include "cli/locale_text.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "cli/output.h"
#include "cli/pattern_messages.h"
#include "cli/progress.h"
#include "cli/system.h"
#include "cli/translation.h"
#include "cli/unique_order.h"
#include "cli/verify.h"
#include "export/signal_cleanup.h"
#include "export/temporary_files.h"
#include "text/cp936.h"
#include "text/heap.h"

namespace {

// The report of a lack of memory, translated and in the terminal's character
// set before there is any: writing it then takes no memory.
std::string g_outOfMemory, g_outOfMemoryOf;

void PrepareOutOfMemoryReport() {
    g_outOfMemory = Utf8ToLocale(ComplaintLine(_("out of memory")));
    g_outOfMemoryOf = Utf8ToLocale(ComplaintLine(_("out of memory (%zu bytes requested)")));
}

[[noreturn]] void OnOutOfMemory(std::size_t requested) {
    RemoveTemporaryFiles();
    if (requested) {
        std::fprintf(stderr, g_outOfMemoryOf.c_str(), requested);
    } else {
        std::fputs(g_outOfMemory.c_str(), stderr);
    }
    std::fflush(stderr);
    std::_Exit(kOutOfMemory);
}

[[noreturn]] void OnNewFailure() { OnOutOfMemory(0); }

// What was printed must have reached standard output, as coreutils check.
int FinishStandardOutput() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return kDone;
    const int error = errno ? errno : EIO;
    return Fail(Format(_("cannot write standard output: %s"), Reason(error).c_str()), kCannotWrite);
}

// The seed of a list the user gave none: from the system's secure random
// source, so that two batches made a moment apart share accounts only by
// chance (the clock would start them on the same stretch of the window's
// generator); from the moment and the process only where that source is
// missing.
std::uint32_t ChosenSeed() {
    const std::uint64_t random = SystemRandom().value_or(UniqueOrder::KeyFromClock(MomentAndProcess()));
    return static_cast<std::uint32_t>(random ^ random >> 32);
}

// The character set the lines are converted to for a terminal whose set is
// neither code page 936 nor UTF-8; nothing when they are written as made.
std::optional<std::string> ConvertedCharacterSet(const CliOptions& options, bool toTerminal) {
    if (options.encoding || !toTerminal || EncodingOfCharacterSet(LocaleCharacterSet())) return std::nullopt;
    return LocaleCharacterSet();
}

// The encoding the lines are made in, and the accounts and the domain in it,
// for output to a terminal or not; or why they cannot be written so.
std::optional<std::string> PlanLines(const CliOptions& options, bool toTerminal, ListPlan& plan) {
    plan.encoding = options.encoding.value_or(Encoding::Gbk);
    if (!options.encoding && toTerminal) {
        plan.encoding = EncodingOfCharacterSet(LocaleCharacterSet()).value_or(Encoding::Utf8);
    }
    auto shape = MakeShape(plan.pattern, plan.encoding);
    if (const auto* unwritable = std::get_if<UnwritableCharacter>(&shape)) return DescribeUnwritable(*unwritable);
    plan.shape = std::move(std::get<AccountShape>(shape));
    plan.domain.reset();
    if (!options.domain) return std::nullopt;
    switch (plan.encoding) {
    case Encoding::Utf8: plan.domain = *options.domain; break;
    case Encoding::Gbk: {
        const Text domain = *TextFromUtf8Strict(*options.domain);  // checked to be UTF-8 already
        if (const auto bad = FindUnsavable(domain.view())) {
            return Format(_("invalid domain for --domain: %s has no code in GBK; use --encoding utf-8"),
                          DescribeCharacter(bad->codePoint).c_str());
        }
        plan.domain = std::string(domain.view());
        break;
    }
    }
    return std::nullopt;
}

// The accounts' shape: the pattern, or the three counts; or a refusal.
std::optional<std::string> ChoosePattern(const CliOptions& options, Pattern& pattern) {
    if (!options.pattern) {
        if (options.letters == 0 && options.hanzi == 0 && options.digits == 0) return std::string(kBlankFormatMessage);
        pattern = Pattern::FromCounts(options.letters, options.hanzi, options.digits);
        return std::nullopt;
    }
    auto parsed = ParsePattern(*options.pattern);
    if (const auto* problem = std::get_if<PatternProblem>(&parsed)) return DescribePatternProblem(*problem);
    pattern = std::move(std::get<Pattern>(parsed));
    // Two parts of varying length could spell one account two ways ("a?a?"
    // gives "a" twice): a unique list takes one at most.
    if (options.unique && pattern.VaryingElements() > 1) {
        std::vector<std::size_t> at;
        for (const PatternElement& element : pattern.elements) {
            if (element.Varies()) at.push_back(element.position);
        }
        return Format(_("--unique: the pattern varies in length at characters %zu and %zu, so an account could be "
                        "spelt two ways; a unique list takes one part of varying length at most"),
                      at[0], at[1]);
    }
    return std::nullopt;
}

// The accounts of the list that the options describe, or a refusal.
std::optional<std::string> SliceList(const CliOptions& options, ListPlan& plan) {
    const std::uint64_t offset = options.offset.value_or(0);
    const auto count = static_cast<std::uint64_t>(options.count);
    // A list is numbered below 2^64, and a unique one below its capacity.
    const UniqueOrder order(plan.shape, 0);
    if (options.unique && !order.Numbered()) {
        return std::string(
            _("--unique: with a part of varying length, a pattern must have fewer than "
              "18446744073709551616 accounts"));
    }
    const unsigned __int128 end = static_cast<unsigned __int128>(offset) + count;
    const unsigned __int128 limit =
        options.unique && order.Capacity() ? *order.Capacity() : static_cast<unsigned __int128>(1) << 64;
    if (end > limit) {
        const std::string what =
            options.unique && order.Capacity()
                ? Format(P_("this format has only %s different account", "this format has only %s different accounts",
                            *order.Capacity() == 1 ? 1 : 2),
                         std::to_string(*order.Capacity()).c_str())
                : std::string(_("a list has at most 18446744073709551616 accounts"));
        if (!offset) {
            return Format(_("--unique: %s, fewer than the %s asked for"), what.c_str(), std::to_string(count).c_str());
        }
        return Format(_("--offset: %s, fewer than the %s skipped and the %s asked for"), what.c_str(),
                      std::to_string(offset).c_str(), std::to_string(count).c_str());
    }
    plan.first = offset;
    plan.count = count;
    if (options.shard) {
        // Near-equal parts: the first count % N parts have one account more.
        const std::uint64_t parts = options.shard->parts, part = options.shard->index - 1;
        const std::uint64_t base = count / parts, extra = count % parts;
        plan.first = offset + part * base + (part < extra ? part : extra);
        plan.count = base + (part < extra ? 1 : 0);
    }
    return std::nullopt;
}

// The arguments in UTF-8, converted from the character set the terminal
// typed them in; nothing, after the complaint, when one is not text in it.
std::optional<std::vector<std::string>> Utf8Arguments(int argc, char** argv) {
    std::vector<std::string> arguments = CommandLineArguments(argc, argv);
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::optional<std::string> utf8 = ArgumentToUtf8(arguments[i]);
        if (!utf8) {
            Complain(Format(_("argument %d is not text in the locale's character set %s"), static_cast<int>(i),
                            LocaleCharacterSet().c_str()));
            TryHelp();
            return std::nullopt;
        }
        arguments[i] = *utf8;
    }
    return arguments;
}

// Options that need another or cannot go with one: the refusal, or nothing.
std::optional<std::string> RefusedCombination(const CliOptions& options) {
    // Only a list with a seed is the same list in every run: the one that
    // another run continues or shares.
    if (!options.seed && options.offset)
        return std::string(_("--offset needs --seed: a list without one cannot be continued"));
    if (!options.seed && options.shard)
        return std::string(_("--shard needs --seed: every part must come from the same list"));
    if (options.verify && options.output) {
        return std::string(_("--verify cannot go with --output: a list that is checked is not written"));
    }
    if (options.verify && !options.seed) {
        return std::string(_("--verify needs --seed: a list without one is never made the same twice"));
    }
    return std::nullopt;
}

// Writes the planned list to the file the options name, or standard output.
int WriteOut(const CliOptions& options, const std::optional<std::string>& fileName, ListPlan& plan) {
    Output out(fileName, options.output.value_or(std::string()));
    if (const int error = out.Open()) return Fail(out.Describe(error), kCannotWrite);
    const bool toTerminal = out.IsTerminal();
    if (const auto refusal = PlanLines(options, toTerminal, plan)) return Fail(*refusal, kBadUse);
    if (const auto set = ConvertedCharacterSet(options, toTerminal)) out.ConvertTo(*set);
    if (!options.seed && !options.quiet) {
        // The seed the tool chose, so that the list can be made again.
        const std::string seed = std::to_string(plan.seed);
        Complain(Format(_("seed %s (--seed %s makes this list again)"), seed.c_str(), seed.c_str()));
    }
    int error = 0;
    {
        Progress progress(!options.quiet && IsTerminal(2) && !toTerminal, static_cast<std::int64_t>(plan.count));
        error = WriteList(plan, out, progress);
        if (!error) error = out.Finish();
    }
    if (error) return Fail(out.Describe(error), kCannotWrite);
    return kDone;
}

int Run(int argc, char** argv) {
    std::optional<std::vector<std::string>> arguments = Utf8Arguments(argc, argv);
    if (!arguments) return kBadUse;
    std::vector<char*> pointers;
    for (std::string& argument : *arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);

    CliOptions options;
    switch (ParseCommandLine(static_cast<int>(arguments->size()), pointers.data(), options)) {
    case ParseOutcome::Help: PrintHelp(); return FinishStandardOutput();
    case ParseOutcome::Version: PrintVersion(); return FinishStandardOutput();
    case ParseOutcome::BadUse: return kBadUse;
    case ParseOutcome::Run: break;
    }
    ListPlan plan;
    if (const auto refusal = ChoosePattern(options, plan.pattern)) return Fail(*refusal, kBadUse);

    // A terminal shows characters in its own set; a file or a pipe gets code
    // page 936, as the window exports it. What the output is, is known once
    // it is open; until then a named character device may be a terminal.
    std::optional<std::string> fileName;
    if (options.output) fileName = FileNameFromUtf8(*options.output);
    const bool mayBeTerminal = fileName ? IsCharacterDevice(*fileName) : IsTerminal(1);
    // A domain refused whatever the output turns out to be is refused before
    // anything is opened.
    if (const auto refusal = PlanLines(options, false, plan)) {
        if (!mayBeTerminal || PlanLines(options, true, plan)) return Fail(*refusal, kBadUse);
    }
    if (const auto refusal = RefusedCombination(options)) return Fail(*refusal, kBadUse);
    if (const auto refusal = SliceList(options, plan)) return Fail(*refusal, kBadUse);
    plan.seed = options.seed ? *options.seed : ChosenSeed();
    if (options.unique) plan.uniqueKey = UniqueOrder::KeyFromSeed(plan.seed);
    plan.jobs = options.jobs.value_or(ProcessorCount());
    if (options.verify) {
        // The list as a file gets it, against the file read back.
        if (const auto refusal = PlanLines(options, false, plan)) return Fail(*refusal, kBadUse);
        const int status = VerifyList(options, plan);
        return status == kDone ? FinishStandardOutput() : status;
    }
    return WriteOut(options, fileName, plan);
}

}  // namespace

int main(int argc, char** argv) {
    PrepareSystem();
    std::setlocale(LC_ALL, "");
    ReadLocaleCharacterSet();
    StartTranslations();
    PrepareOutOfMemoryReport();
    // A signal removes the half-written file and ends the tool with 128 + n.
    RemoveTemporaryFilesOnSignals(kSignalBase);
    SetOutOfMemoryHandler(&OnOutOfMemory);
    std::set_new_handler(&OnNewFailure);
    return Run(argc, argv);
}
