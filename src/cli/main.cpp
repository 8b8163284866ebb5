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

#include "cli/engine/account_list.h"
#include "cli/engine/unique_order.h"
#include "cli/list_plan.h"
#include "cli/locale_text.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "cli/output.h"
#include "cli/progress.h"
#include "cli/system.h"
#include "cli/translation.h"
#include "cli/verify.h"
#include "export/signal_cleanup.h"
#include "export/temporary_files.h"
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

// A key for passwords from the system's secure source; nothing where it
// gives none.
std::optional<PasswordKey> SecurePasswordKey() {
    PasswordKey key{};
    for (std::size_t at = 0; at < key.size(); at += 8) {
        const std::optional<std::uint64_t> random = SystemRandom();
        if (!random) return std::nullopt;
        for (std::size_t k = 0; k < 8; ++k) key[at + k] = static_cast<unsigned char>(*random >> (8 * k));
    }
    return key;
}

// The character set the lines are converted to for a terminal whose set is
// neither code page 936 nor UTF-8; nothing when they are written as made.
std::optional<std::string> ConvertedCharacterSet(const CliOptions& options, bool toTerminal) {
    if (options.encoding || !toTerminal || EncodingOfCharacterSet(LocaleCharacterSet())) return std::nullopt;
    return LocaleCharacterSet();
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

// Writes the planned list to the file the options name, or standard output.
int WriteOut(const CliOptions& options, const std::optional<std::string>& fileName, const ListPlans& plans) {
    Output out(fileName, options.output.value_or(std::string()), options.password);
    if (const int error = out.Open()) return Fail(out.Describe(error), kCannotWrite);
    const bool toTerminal = out.IsTerminal();
    const PlanOrRefusal& planned = plans.For(toTerminal);
    if (const auto* refusal = std::get_if<std::string>(&planned)) return Fail(*refusal, kBadUse);
    const ListPlan& plan = std::get<ListPlan>(planned);
    if (const auto set = ConvertedCharacterSet(options, toTerminal)) out.ConvertTo(*set);
    if (!options.seed && !options.quiet) {
        // The seed the tool chose, so that the list can be made again.
        const std::string seed = std::to_string(plan.seed);
        Complain(Format(_("seed %s (--seed %s makes this list again)"), seed.c_str(), seed.c_str()));
    }
    if (plan.passwords && !options.quiet) {
        char bits[32];
        std::snprintf(bits, sizeof bits, "%.2f", plan.passwords->Entropy());
        Complain(Format(_("passwords: %s bits of entropy each, under the rules given"), bits));
        if (options.passwordSeed) {
            Complain(
                _("passwords from --password-seed are made again by anyone who has the seed: use them for "
                  "test fixtures only"));
        }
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
    // What the output is, is known once it is open; until then a named
    // character device may be a terminal.
    std::optional<std::string> fileName;
    if (options.output) fileName = FileNameFromUtf8(*options.output);
    RunFacts facts;
    facts.mayBeTerminal = fileName ? IsCharacterDevice(*fileName) : IsTerminal(1);
    facts.terminalEncoding = EncodingOfCharacterSet(LocaleCharacterSet());
    facts.chosenSeed = ChosenSeed();
    facts.processors = ProcessorCount();
    facts.secureKey = SecurePasswordKey();
    const auto planned = PlanList(options, facts);
    if (const auto* refusal = std::get_if<std::string>(&planned)) return Fail(*refusal, kBadUse);
    const ListPlans& plans = std::get<ListPlans>(planned);
    if (options.verify) {
        // The list as a file gets it, against the file read back.
        if (const auto* refusal = std::get_if<std::string>(&plans.forFile)) return Fail(*refusal, kBadUse);
        const int status = VerifyList(options, std::get<ListPlan>(plans.forFile));
        return status == kDone ? FinishStandardOutput() : status;
    }
    return WriteOut(options, fileName, plans);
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
