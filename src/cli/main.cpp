// account-generator-cli: the window's accounts for scripts and large volumes.
//
// Without --unique, the same fragment steps, seeding and line format as
// "生成账号" (accounts/fragment_steps.h), made straight into the output buffer;
// with --unique, every account of the format at most once (cli/unique_order.h).
// Memory does not grow with the count. The lines go to standard output or,
// safely, to a file; a signal or a lack of memory leaves the old file as it
// was and nothing behind.

#include <langinfo.h>
#include <signal.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <string>

#include "accounts/account_format.h"
#include "accounts/fragment_steps.h"
#include "accounts/random.h"
#include "cli/options.h"
#include "cli/output.h"
#include "cli/progress.h"
#include "cli/unique_order.h"
#include "export/file_writer.h"
#include "export/signal_cleanup.h"
#include "text/cp936.h"
#include "text/heap.h"

namespace {

std::uint32_t g_seed = 0;
std::uint32_t SeedTick() { return g_seed; }

int Fail(const std::string& message, int status) {
    std::fprintf(stderr, "%s: %s\n", kProgramName, message.c_str());
    return status;
}

[[noreturn]] void OnOutOfMemory(std::size_t requested) {
    RemoveTemporaryFiles();
    std::fprintf(stderr, "%s: out of memory (%zu bytes requested)\n", kProgramName, requested);
    std::_Exit(kOutOfMemory);
}

[[noreturn]] void OnNewFailure() {
    RemoveTemporaryFiles();
    std::fprintf(stderr, "%s: out of memory\n", kProgramName);
    std::_Exit(kOutOfMemory);
}

// The UTF-8 form of each of the 1849 Chinese characters that are drawn.
struct HanziUtf8 {
    char bytes[43 * 43][3];
    HanziUtf8() {
        for (unsigned lead = 0xB0; lead <= 0xDA; ++lead) {
            for (unsigned trail = 0xB0; trail <= 0xDA; ++trail) {
                const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                const std::string utf8 = Cp936ToUtf8(std::string_view(pair, 2));
                std::memcpy(bytes[(lead - 0xB0) * 43 + (trail - 0xB0)], utf8.data(), 3);  // all three bytes long
            }
        }
    }
    const char* operator()(unsigned char lead, unsigned char trail) const {
        return bytes[(lead - 0xB0) * 43 + (trail - 0xB0)];
    }
};
const HanziUtf8& Utf8Hanzi() {
    static const HanziUtf8 table;
    return table;
}

// Puts a line into the output buffer, which has room for it: nothing checked.
template <bool kUtf8>
struct LineSink {
    char* at;
    void AppendByte(char byte) { *at++ = byte; }
    void AppendHanzi(unsigned char lead, unsigned char trail) {
        if constexpr (kUtf8) {
            std::memcpy(at, Utf8Hanzi()(lead, trail), 3);
            at += 3;
        } else {
            at[0] = static_cast<char>(lead);
            at[1] = static_cast<char>(trail);
            at += 2;
        }
    }
    void Append(std::string_view bytes) {
        std::memcpy(at, bytes.data(), bytes.size());
        at += bytes.size();
    }
};

// The same for a line longer than the buffer: it is flushed as it fills.
template <bool kUtf8>
struct FlushingSink {
    Output& out;
    int error = 0;
    void AppendByte(char byte) {
        if (!out.Room() && !error) error = out.Flush();
        if (error) return;
        *out.At() = byte;
        out.Advance(out.At() + 1);
    }
    void AppendHanzi(unsigned char lead, unsigned char trail) {
        if constexpr (kUtf8) {
            Append(std::string_view(Utf8Hanzi()(lead, trail), 3));
        } else {
            AppendByte(static_cast<char>(lead));
            AppendByte(static_cast<char>(trail));
        }
    }
    void Append(std::string_view bytes) {
        for (char byte : bytes) AppendByte(byte);
    }
};

struct Plan {
    std::int32_t letters, hanzi, digits, count;
    std::optional<std::string> domain;  // as it is written: code page 936 or UTF-8
};

// Writes `count` lines; `line(i, sink)` makes account i into the sink.
template <bool kUtf8, class MakeAccount>
int WriteLines(const Plan& plan, Output& out, Progress& progress, MakeAccount makeAccount) {
    const std::string_view domain = plan.domain ? std::string_view(*plan.domain) : std::string_view();
    const std::string_view* withDomain = plan.domain ? &domain : nullptr;
    const std::uint64_t longest = static_cast<std::uint64_t>(plan.letters) +
                                  static_cast<std::uint64_t>(plan.hanzi) * (kUtf8 ? 3 : 2) +
                                  static_cast<std::uint64_t>(plan.digits) + domain.size() + 3;
    for (std::int64_t made = 0; made < plan.count; ++made) {
        if (out.Room() < longest && longest <= Output::kBufferBytes) {
            if (const int error = out.Flush()) return error;
        }
        if (out.Room() >= longest) {
            LineSink<kUtf8> sink{out.At()};
            makeAccount(made, sink);
            AppendLineEnd(sink, withDomain);
            out.Advance(sink.at);
        } else {
            FlushingSink<kUtf8> sink{out};
            makeAccount(made, sink);
            AppendLineEnd(sink, withDomain);
            if (sink.error) return sink.error;
        }
        progress.Update(made + 1);
    }
    return 0;
}

template <bool kUtf8>
int WriteAccounts(const Plan& plan, const CliOptions& options, Output& out, Progress& progress) {
    if (!options.unique) {
        // In this order, as the window draws them; nothing to pump.
        const auto goOn = [] { return true; };
        return WriteLines<kUtf8>(plan, out, progress, [&plan, goOn](std::int64_t, auto& sink) {
            GenerateLetters(plan.letters, sink, goOn);
            GenerateHanzi(plan.hanzi, sink, goOn);
            GenerateDigits(plan.digits, sink, goOn);
        });
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const std::uint64_t key =
        options.seed
            ? UniqueOrder::KeyFromSeed(*options.seed)
            : UniqueOrder::KeyFromClock(static_cast<std::uint64_t>(now.tv_sec) * 1000000000u +
                                        static_cast<std::uint64_t>(now.tv_nsec) + (std::uint64_t(getpid()) << 48));
    const UniqueOrder order(plan.letters, plan.hanzi, plan.digits, key);
    return WriteLines<kUtf8>(plan, out, progress, [&order](std::int64_t i, auto& sink) {
        order.Write(static_cast<std::uint64_t>(i), sink);
    });
}

// The character set that a terminal shows: the locale's.
std::string TerminalCharacterSet() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset && *codeset ? codeset : "UTF-8";
}

int Run(int argc, char** argv) {
    CliOptions options;
    switch (ParseCommandLine(argc, argv, options)) {
    case ParseOutcome::Help: PrintHelp(); return kDone;
    case ParseOutcome::Version: PrintVersion(); return kDone;
    case ParseOutcome::BadUse: return kBadUse;
    case ParseOutcome::Run: break;
    }
    if (options.letters == 0 && options.hanzi == 0 && options.digits == 0) return Fail("请正确设置账号格式！", kBadUse);

    // A terminal shows characters in its own set; a file or a pipe gets code
    // page 936, as the window exports it.
    const bool toTerminal = !options.output && isatty(STDOUT_FILENO);
    Encoding encoding = options.encoding.value_or(Encoding::Gbk);
    std::optional<std::string> convertTo;
    if (!options.encoding && toTerminal) {
        const std::string characterSet = TerminalCharacterSet();
        const std::optional<Encoding> own = EncodingOfCharacterSet(characterSet);
        encoding = own.value_or(Encoding::Utf8);
        if (!own) convertTo = characterSet;  // made in UTF-8, converted as it is written
    }

    Plan plan{options.letters, options.hanzi, options.digits, options.count, std::nullopt};
    if (options.domain) {
        if (encoding == Encoding::Utf8) {
            plan.domain = *options.domain;
        } else {
            const Text domain = *TextFromUtf8(*options.domain);  // checked to be UTF-8 already
            if (const auto bad = FindUnsavable(domain.view())) {
                return Fail("invalid domain for --domain: " + DescribeCharacter(bad->codePoint) +
                                " has no code in GBK; use --encoding utf-8",
                            kBadUse);
            }
            plan.domain = std::string(domain.view());
        }
    }
    if (options.unique) {
        const UniqueOrder order(plan.letters, plan.hanzi, plan.digits, 0);
        if (order.Capacity() && *order.Capacity() < static_cast<std::uint64_t>(plan.count)) {
            return Fail("--unique: this format has only " + std::to_string(*order.Capacity()) +
                            " different accounts, fewer than the " + std::to_string(plan.count) + " asked for",
                        kBadUse);
        }
    }
    if (options.seed) {
        g_seed = *options.seed;
        SetTickSource(&SeedTick);
    }

    Output out(options.output, convertTo);
    if (const int error = out.Open())
        return Fail("cannot write " + out.Where() + ": " + std::strerror(error), kCannotWrite);
    int error = 0;
    {
        Progress progress(!options.quiet && isatty(STDERR_FILENO) && !toTerminal, plan.count);
        error = encoding == Encoding::Utf8 ? WriteAccounts<true>(plan, options, out, progress)
                                           : WriteAccounts<false>(plan, options, out, progress);
        if (!error) error = out.Finish();
    }
    if (error) return Fail("cannot write " + out.Where() + ": " + std::strerror(error), kCannotWrite);
    return kDone;
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    // A signal removes the half-written file and ends the tool with 128 + n.
    RemoveTemporaryFilesOnSignals(kSignalled);
    signal(SIGXFSZ, SIG_IGN);  // a file-size limit is an error to report, with the old file kept
    SetOutOfMemoryHandler(&OnOutOfMemory);
    std::set_new_handler(&OnNewFailure);
    return Run(argc, argv);
}
