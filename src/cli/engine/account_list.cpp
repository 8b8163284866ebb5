#include "cli/engine/account_list.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <vector>

#include "accounts/account_format.h"
#include "accounts/fragment_steps.h"
#include "accounts/hanzi_range.h"
#include "accounts/random.h"
#include "cli/engine/parallel_lines.h"
#include "cli/engine/unique_order.h"
#include "text/cp936.h"

// Every write into a line buffer is checked against its end in debug builds
// and under the sanitizers; the release build relies on LineBytes, which
// sizes the buffers from the same pieces that the lines are made of.
#if !defined(NDEBUG) || defined(ACCOUNTS_CHECKED)
#define ACCOUNTS_CHECK_ROOM(at, bytes, end)                                                 \
    do {                                                                                    \
        if (static_cast<std::size_t>((end) - (at)) < (bytes)) {                             \
            std::fprintf(stderr, "%s:%d: a line overran its buffer\n", __FILE__, __LINE__); \
            std::abort();                                                                   \
        }                                                                                   \
    } while (0)
#else
#define ACCOUNTS_CHECK_ROOM(at, bytes, end) ((void)0)
#endif

namespace {

// The bytes of one Chinese character in each encoding.
template <Encoding kEncoding>
constexpr std::size_t kEncodedHanziBytes = 0;
template <>
constexpr std::size_t kEncodedHanziBytes<Encoding::Gbk> = 2;
template <>
constexpr std::size_t kEncodedHanziBytes<Encoding::Utf8> = 3;  // all of them lie in U+0800..U+FFFF

// The UTF-8 form of each character that is drawn.
struct HanziUtf8 {
    char bytes[kHanziCount][kEncodedHanziBytes<Encoding::Utf8>];
    HanziUtf8() {
        for (unsigned v = 0; v < kHanziCount; ++v) {
            const char pair[2] = {static_cast<char>(HanziLead(v)), static_cast<char>(HanziTrail(v))};
            const std::string utf8 = Cp936ToUtf8(std::string_view(pair, 2));
            if (utf8.size() != sizeof bytes[v]) {
                std::fprintf(stderr, "a drawn character is %zu bytes long in UTF-8\n", utf8.size());
                std::abort();
            }
            std::memcpy(bytes[v], utf8.data(), sizeof bytes[v]);
        }
    }
    const char* operator()(unsigned char lead, unsigned char trail) const { return bytes[HanziNumber(lead, trail)]; }
};
const HanziUtf8& Utf8Hanzi() {
    static const HanziUtf8 table;
    return table;
}

// Puts lines into a buffer that MostLineBytes has sized for them.
template <Encoding kEncoding>
struct LineSink {
    char* at;
    char* end;
    void AppendByte(char byte) {
        ACCOUNTS_CHECK_ROOM(at, 1, end);
        *at++ = byte;
    }
    void AppendHanzi(unsigned char lead, unsigned char trail) {
        ACCOUNTS_CHECK_ROOM(at, kEncodedHanziBytes<kEncoding>, end);
        if constexpr (kEncoding == Encoding::Utf8) {
            std::memcpy(at, Utf8Hanzi()(lead, trail), kEncodedHanziBytes<kEncoding>);
        } else {
            at[0] = static_cast<char>(lead);
            at[1] = static_cast<char>(trail);
        }
        at += kEncodedHanziBytes<kEncoding>;
    }
    void Append(std::string_view bytes) {
        ACCOUNTS_CHECK_ROOM(at, bytes.size(), end);
        std::memcpy(at, bytes.data(), bytes.size());
        at += bytes.size();
    }
    // Room for `bytes` bytes, to be written by whoever takes it.
    char* Take(std::size_t bytes) {
        ACCOUNTS_CHECK_ROOM(at, bytes, end);
        char* const room = at;
        at += bytes;
        return room;
    }
};

// The same for a line longer than the output buffer: it is flushed as it fills.
template <Encoding kEncoding>
struct FlushingSink {
    LineBuffer& out;
    int error = 0;
    void AppendByte(char byte) {
        if (!out.Room() && !error) error = out.Flush();
        if (error) return;
        *out.At() = byte;
        out.Advance(out.At() + 1);
    }
    void AppendHanzi(unsigned char lead, unsigned char trail) {
        if constexpr (kEncoding == Encoding::Utf8) {
            Append(std::string_view(Utf8Hanzi()(lead, trail), kEncodedHanziBytes<kEncoding>));
        } else {
            AppendByte(static_cast<char>(lead));
            AppendByte(static_cast<char>(trail));
        }
    }
    void Append(std::string_view bytes) {
        for (char byte : bytes) AppendByte(byte);
    }
};

// The longest hash any method writes (libxcrypt's CRYPT_OUTPUT_SIZE is 384,
// libsodium's argon2id string 128).
constexpr std::uint64_t kLongestHash = 384;

bool NeedsQuotes(char32_t c) { return c == U',' || c == U'"'; }

// Whether an account of a CSV list may need quotes: its pattern or its
// domain can hold a comma or a quote.
bool AccountsNeedQuotes(const ListPlan& plan) {
    if (plan.format != ListFormat::Csv) return false;
    if (plan.domain && plan.domain->find_first_of(",\"") != std::string::npos) return true;
    for (const PatternElement& element : plan.pattern.elements) {
        if (!element.isClass) {
            if (NeedsQuotes(element.literal)) return true;
            continue;
        }
        for (const auto& [from, to] : element.characters.Ranges()) {
            if ((from <= U',' && U',' <= to) || (from <= U'"' && U'"' <= to)) return true;
        }
    }
    return false;
}

// The longest line of the plan, its line end included.
std::uint64_t MostLineBytesOf(const ListPlan& plan) {
    const std::string_view domain = plan.domain ? std::string_view(*plan.domain) : std::string_view();
    const bool csv = plan.format == ListFormat::Csv;
    // A field in quotes may have every byte doubled, and two quotes more.
    std::uint64_t password = !plan.passwords ? 0
                             : csv           ? 1 + 2 * plan.passwords->MostBytes() + 2
                                             : 1 + plan.passwords->MostBytes();
    if (plan.passwords && plan.hash) password += 1 + (csv ? 2 * kLongestHash + 2 : kLongestHash);
    const std::uint64_t account =
        plan.shape.mostBytes + LineEndBytes(plan.domain ? &domain : nullptr) - kLineEnd.size();
    return (AccountsNeedQuotes(plan) ? 2 * account + 2 : account) + password + kLineEnd.size();
}

// An account of a CSV list made apart, to be put in quotes.
template <Encoding kEncoding>
struct StringSink {
    std::string& bytes;
    void AppendByte(char byte) { bytes += byte; }
    void AppendHanzi(unsigned char lead, unsigned char trail) {
        if constexpr (kEncoding == Encoding::Utf8) {
            bytes.append(Utf8Hanzi()(lead, trail), kEncodedHanziBytes<kEncoding>);
        } else {
            bytes += static_cast<char>(lead);
            bytes += static_cast<char>(trail);
        }
    }
    void Append(std::string_view more) { bytes.append(more); }
};

// `field` in quotes, its quotes doubled, into `sink`.
template <class Sink>
void AppendQuoted(Sink& sink, std::string_view field) {
    sink.AppendByte('"');
    for (std::size_t quote; (quote = field.find('"')) != std::string_view::npos; field.remove_prefix(quote + 1)) {
        sink.Append(field.substr(0, quote + 1));
        sink.AppendByte('"');
    }
    sink.Append(field);
    sink.AppendByte('"');
}

// The random source before account `i` of a list whose seedings read `tick`,
// `seedings` a account.
RandomState StateBeforeAccount(std::uint64_t i, std::uint32_t tick, std::uint64_t seedings) {
    // Past the first few seedings only their number modulo 2^32 counts
    // (accounts/random.h), so a huge i is folded to a smaller one that is
    // the same modulo 2^32 and still past them.
    const std::uint64_t folded = i >> 32 ? (i & 0xFFFFFFFFu) | (std::uint64_t(1) << 32) : i;
    return RandomStateAfterSeedings({}, tick, seedings * folded);
}

// A number below `radix` from the random source: one draw where 15 bits
// cover the radix, two beyond.
std::uint32_t DrawBelow(std::uint32_t radix, RandomState& state) {
    if (radix <= 32768) return static_cast<std::uint32_t>(NextRandom(state)) % radix;
    const auto high = static_cast<std::uint32_t>(NextRandom(state));
    return ((high << 15) | static_cast<std::uint32_t>(NextRandom(state))) % radix;
}

// The first blocks of the passwords of the lines this thread makes now
// (FirstPasswordBlocks), from place `first` on.
struct PasswordBlocks {
    std::uint64_t first = 0;
    std::size_t count = 0;
    std::vector<unsigned char> bytes;
    const unsigned char* Of(std::uint64_t place) const {
        return place >= first && place - first < count ? &bytes[(place - first) * 64] : nullptr;
    }
};
thread_local PasswordBlocks t_passwordBlocks;

// The plan's lines, at most MostLineBytes() bytes each: account i with its
// line end by Make(i, sink), or a run of them into a buffer by MakeLines.
template <Encoding kEncoding>
class Lines {
public:
    explicit Lines(const ListPlan& plan)
        : plan_(plan),
          domain_(plan.domain ? std::string_view(*plan.domain) : std::string_view()),
          mostLineBytes_(MostLineBytesOf(plan)),
          separator_(plan.format == ListFormat::Csv ? ',' : '\t'),
          quoteAccounts_(AccountsNeedQuotes(plan)) {
        if (plan.uniqueKey) order_.emplace(plan.shape, *plan.uniqueKey);
        for (const ShapeElement& element : plan.shape.elements) seedings_ += element.Draws() || element.Varies();
        if constexpr (kEncoding == Encoding::Utf8) Utf8Hanzi();  // made before any thread needs it
    }

    std::uint64_t MostLineBytes() const { return mostLineBytes_; }

    // Lines first .. first + lines - 1 of the list, into a buffer that holds
    // `lines` of the longest; the bytes made. `enter`: the random source of a
    // plain list is set to where the first line begins, as it must be on a
    // thread of its own; otherwise it goes on from the line before.
    std::size_t MakeLines(std::uint64_t first, std::uint64_t lines, char* into, bool enter) const {
        if (!order_ && enter) RestoreRandomState(StateBeforeAccount(plan_.first + first, plan_.seed, seedings_));
        LineSink<kEncoding> sink{into, into + lines * mostLineBytes_};
        if (plan_.passwords) {
            PasswordBlocks& blocks = t_passwordBlocks;
            blocks.first = plan_.first + first;
            blocks.count = static_cast<std::size_t>(lines);
            if (blocks.bytes.size() < blocks.count * 64) blocks.bytes.resize(blocks.count * 64);
            FirstPasswordBlocks(plan_.passwordKey, blocks.first, blocks.count, blocks.bytes.data());
        }
        // Accounts that may need quotes are made one by one (Make).
        if (order_ && !quoteAccounts_) {
            order_->WriteRun(plan_.first + first, lines, sink,
                             [this, i = plan_.first + first](auto& to) mutable { EndLine(to, i++); });
        } else {
            RandomState state = CurrentRandomState();
            for (std::uint64_t k = 0; k < lines; ++k) Make(plan_.first + first + k, sink, state);
            RestoreRandomState(state);
        }
        return static_cast<std::size_t>(sink.at - into);
    }

    // Account i with its line end; a plain account's draws are on `state`.
    template <class Sink>
    void Make(std::uint64_t i, Sink& sink, RandomState& state) const {
        if (quoteAccounts_) {
            // Made apart, then put in quotes with its domain.
            thread_local std::string account;
            account.clear();
            StringSink<kEncoding> made{account};
            DrawAccount(i, made, state);
            if (plan_.domain) {
                made.Append(kDomainMark);
                made.Append(domain_);
            }
            AppendQuoted(sink, account);
            EndFields(sink, i);
            return;
        }
        DrawAccount(i, sink, state);
        EndLine(sink, i);
    }

    // Account i alone.
    template <class Sink>
    void DrawAccount(std::uint64_t i, Sink& sink, RandomState& state) const {
        if (order_) {
            order_->Write(i, sink);
        } else if constexpr (std::is_trivially_copyable_v<Sink> && std::is_copy_assignable_v<Sink>) {
            // Through copies of the sink and the random state of its own, so
            // that where it writes and what it draws stay in registers (as
            // in the unique order's runs).
            Sink local = sink;
            RandomState drawing = state;
            for (const ShapeElement& element : plan_.shape.elements) Draw(element, local, drawing);
            sink = local;
            state = drawing;
        } else {
            for (const ShapeElement& element : plan_.shape.elements) Draw(element, sink, state);
        }
    }

    // The end of account i's line: the domain, the password, CR LF.
    template <class Sink>
    void EndLine(Sink& sink, std::uint64_t i) const {
        if (!plan_.passwords) {
            AppendLineEnd(sink, plan_.domain ? &domain_ : nullptr);
            return;
        }
        if (plan_.domain) {
            sink.Append(kDomainMark);
            sink.Append(domain_);
        }
        EndFields(sink, i);
    }

    // The fields after the account's, and CR LF.
    template <class Sink>
    void EndFields(Sink& sink, std::uint64_t i) const {
        if (plan_.passwords) {
            sink.AppendByte(separator_);
            AppendPassword(sink, i);
        }
        sink.Append(kLineEnd);
    }

    // Kept out of the lines' loop, so that its buffer costs the lines
    // without passwords nothing.
    template <class Sink>
    __attribute__((noinline)) void AppendPassword(Sink& sink, std::uint64_t i) const {
        char password[kLongestPassword * 4];
        PasswordStream random(plan_.passwordKey, plan_.passwordOverflowKey, i, t_passwordBlocks.Of(i));
        const std::string_view field(password, plan_.passwords->Draw(random, password));
        AppendField(sink, field);
        if (!plan_.hash) return;
        // The hash of what a user types: the password's UTF-8.
        const std::string typed = kEncoding == Encoding::Gbk ? Cp936ToUtf8(field) : std::string(field);
        const std::optional<std::string> hash = HashPassword(*plan_.hash, typed);
        if (!hash) {
            int expected = 0;
            failure_.compare_exchange_strong(expected, errno ? errno : EIO);
            return;
        }
        sink.AppendByte(separator_);
        AppendField(sink, *hash);
    }

    template <class Sink>
    void AppendField(Sink& sink, std::string_view field) const {
        if (separator_ == ',' && field.find_first_of(",\"") != std::string_view::npos) {
            AppendQuoted(sink, field);
        } else {
            sink.Append(field);
        }
    }

    std::uint64_t SeedingsPerAccount() const { return seedings_; }
    // 0, or the errno of the first hash that failed: the list is not whole.
    int Failure() const { return failure_.load(); }
    // At most this many lines are made at a time, so that progress is told
    // often where hashing makes each line slow.
    std::uint64_t LinesAtATime() const { return plan_.hash ? 16 : ~std::uint64_t{0}; }

private:
    // One element of a plain account, drawn as the window draws: every
    // element that draws seeds the random source once (the window's three
    // runs even when they are empty), an element of varying length then
    // draws its length, and each character is one draw (two for a class of
    // more than 32768, and for a Chinese character its two bytes).
    template <class Sink>
    static inline __attribute__((always_inline)) void Draw(const ShapeElement& element, Sink& sink,
                                                           RandomState& state) {
        const auto goOn = [] { return true; };  // nothing to pump
        if (!element.Varies()) {
            switch (element.kind) {
            case ShapeElement::Kind::Letters:
                GenerateLetters(static_cast<std::int32_t>(element.least), sink, goOn, state);
                return;
            case ShapeElement::Kind::WindowHanzi:
                GenerateHanzi(static_cast<std::int32_t>(element.least), sink, goOn, state);
                return;
            case ShapeElement::Kind::Digits:
                GenerateDigits(static_cast<std::int32_t>(element.least), sink, goOn, state);
                return;
            case ShapeElement::Kind::Literal:
                for (std::uint32_t k = 0; k < element.least; ++k) sink.Append(element.Bytes());
                return;
            case ShapeElement::Kind::Table: break;
            }
        }
        DrawVaried(element, sink, state);
    }

    // The rest: a table, or an element of varying length.
    template <class Sink>
    static __attribute__((noinline)) void DrawVaried(const ShapeElement& element, Sink& sink, RandomState& state) {
        SeedRandom(state);
        const std::uint32_t length =
            element.Varies() ? element.least + DrawBelow(element.most - element.least + 1, state) : element.least;
        for (std::uint32_t k = 0; k < length; ++k) {
            switch (element.kind) {
            case ShapeElement::Kind::Letters: DrawLetter(sink, state); break;
            case ShapeElement::Kind::WindowHanzi: DrawHanzi(sink, state); break;
            case ShapeElement::Kind::Digits: DrawDigit(sink, state); break;
            case ShapeElement::Kind::Literal: sink.Append(element.Bytes()); break;
            case ShapeElement::Kind::Table: sink.Append(element.Member(DrawBelow(element.radix, state))); break;
            }
        }
    }

    const ListPlan& plan_;
    std::string_view domain_;
    std::uint64_t mostLineBytes_;
    char separator_;                       // between the fields
    mutable std::atomic<int> failure_{0};  // the errno of the first hash that failed
    bool quoteAccounts_;                   // a CSV list whose accounts may hold a comma or a quote
    std::uint64_t seedings_ = 0;
    std::optional<UniqueOrder> order_;
};

// On this thread, straight into the output's buffer, as many lines at a time
// as fit; a line longer than the buffer is flushed as it is made.
template <Encoding kEncoding>
int WriteHere(const Lines<kEncoding>& lines, const ListPlan& plan, LineBuffer& out, MadeLines& progress) {
    if (!plan.uniqueKey) RestoreRandomState(StateBeforeAccount(plan.first, plan.seed, lines.SeedingsPerAccount()));
    const std::uint64_t longest = lines.MostLineBytes();
    for (std::uint64_t made = 0; made < plan.count;) {
        if (longest <= LineBuffer::kBufferBytes) {
            if (out.Room() < longest) {
                if (const int error = out.Flush()) return error;
            }
            const std::uint64_t fit = std::min({plan.count - made, out.Room() / longest, lines.LinesAtATime()});
            out.Advance(out.At() + lines.MakeLines(made, fit, out.At(), false));
            if (const int failure = lines.Failure()) return failure;
            made += fit;
        } else {
            FlushingSink<kEncoding> sink{out};
            RandomState state = CurrentRandomState();
            lines.Make(plan.first + made, sink, state);
            RestoreRandomState(state);
            if (sink.error) return sink.error;
            if (const int failure = lines.Failure()) return failure;
            ++made;
        }
        progress.Update(static_cast<std::int64_t>(made));
    }
    return 0;
}

template <Encoding kEncoding>
int Write(const ListPlan& plan, LineBuffer& out, MadeLines& progress) {
    const Lines<kEncoding> lines(plan);
    // Lines too long for a block are made here.
    if (plan.jobs <= 1 || lines.MostLineBytes() > kBlockBytes) {
        return WriteHere(lines, plan, out, progress);
    }
    ParallelLines job;
    job.count = plan.count;
    job.lineBytes = static_cast<std::size_t>(lines.MostLineBytes());
    if (lines.LinesAtATime() < kBlockBytes / job.lineBytes) {
        job.lineBytes = static_cast<std::size_t>(kBlockBytes / lines.LinesAtATime());
    }
    job.make = [&lines](std::uint64_t first, std::uint64_t count, char* into) {
        return lines.MakeLines(first, count, into, true);
    };
    job.write = [&out](std::string_view bytes) { return out.Write(bytes); };
    job.progress = [&progress](std::uint64_t done) { progress.Update(static_cast<std::int64_t>(done)); };
    // With no memory for a block, the lines are made here, in the output's
    // own buffer.
    if (const std::optional<int> done = MakeInParallel(job, plan.jobs)) return *done ? *done : lines.Failure();
    return WriteHere(lines, plan, out, progress);
}

// While it lives, every seeding reads the list's seed instead of the clock.
// (A check's report makes single lines inside the run of the whole list: the
// inner one ends with the outer one's count still set.)
class SeedAsClock {
public:
    explicit SeedAsClock(const ListPlan& plan) : clock_(plan.seed) {}

private:
    FixedTickCount clock_;
};

template <Encoding kEncoding>
std::string MakeLineIn(const ListPlan& plan, std::uint64_t index) {
    const Lines<kEncoding> lines(plan);
    std::string line(static_cast<std::size_t>(lines.MostLineBytes()), '\0');
    line.resize(lines.MakeLines(index - plan.first, 1, line.data(), true));
    return line;
}

}  // namespace

int WriteList(const ListPlan& plan, LineBuffer& out, MadeLines& progress) {
    const SeedAsClock clock(plan);
    if (!plan.prefix.empty()) {
        if (const int error = out.Write(plan.prefix)) return error;
    }
    switch (plan.encoding) {
    case Encoding::Gbk: return Write<Encoding::Gbk>(plan, out, progress);
    case Encoding::Utf8: return Write<Encoding::Utf8>(plan, out, progress);
    }
    std::abort();
}

std::uint64_t MostLineBytes(const ListPlan& plan) { return MostLineBytesOf(plan); }

std::string MakeLine(const ListPlan& plan, std::uint64_t index) {
    const SeedAsClock clock(plan);
    return plan.encoding == Encoding::Gbk ? MakeLineIn<Encoding::Gbk>(plan, index)
                                          : MakeLineIn<Encoding::Utf8>(plan, index);
}
