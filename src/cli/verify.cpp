#include "cli/verify.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "cli/engine/list_check.h"
#include "cli/locale_text.h"
#include "cli/messages.h"
#include "cli/output.h"
#include "cli/progress.h"
#include "cli/system.h"
#include "cli/translation.h"
#include "cli/verify_passwords.h"
#include "text/cp936.h"
#include "text/text.h"

namespace {

// Lines longer than this are shown from where they differ, not whole.
constexpr std::uint64_t kWholeLineShown = 1024;
// How much of a line is shown from where it differs.
constexpr std::size_t kPartShown = 48;
// Lines up to this long are made again to be measured.
constexpr std::uint64_t kMeasuredLine = 1 << 20;

std::string Number(std::uint64_t n) { return std::to_string(n); }

// Bytes of the list's encoding as a message shows them: characters as they
// are, those a reader could not see and bytes that are no character as
// codes.
std::string Showable(std::string_view bytes, Encoding encoding) {
    return encoding == Encoding::Utf8 ? ShowableInMessages(bytes) : ShowableCp936(bytes);
}

// A line as the message shows it: without its line end when it has one.
std::string ShownLine(std::string_view line, Encoding encoding) {
    if (line.size() >= kLineEnd.size() && line.substr(line.size() - kLineEnd.size()) == kLineEnd) {
        line.remove_suffix(kLineEnd.size());
    }
    return Format(_("'%s'"), Showable(line, encoding).c_str());
}

// The first `bytes` bytes of `text`, cut before a character that would not
// fit whole.
std::string_view Part(std::string_view text, std::size_t bytes, Encoding encoding) {
    if (text.size() <= bytes) return text;
    std::size_t cut = 0;
    while (cut < text.size()) {
        const std::string_view rest = text.substr(cut);
        const std::size_t length = encoding == Encoding::Gbk ? Cp936CharacterBytes(rest) : Utf8CharacterBytes(rest);
        if (cut + length > bytes) break;
        cut += length;
    }
    return text.substr(0, cut);
}

// What the file holds where the list has line `line`, given that its bytes
// agree with `expected` up to `same` bytes into the line.
std::string FoundLine(const std::string& expected, std::size_t same, const std::string& after) {
    std::string found = expected.substr(0, same);
    const std::size_t end = after.find('\n');
    found += after.substr(0, end == std::string::npos ? expected.size() + 16 : end + 1);
    return found;
}

// Which line end the file has where the list's line ends with CR LF and
// the account before it is the same: "LF" or "CR", or nothing when the
// difference is another.
const char* OtherLineEnd(const ListComparer& comparer) {
    const std::string_view expected = comparer.expected(), found = comparer.found();
    if (expected.substr(0, 2) == kLineEnd && !found.empty() && found[0] == '\n') return "LF";
    // The CR was the same; the LF is not there (nor another CR before it).
    if (expected.substr(0, 1) == "\n" && !found.empty() && found[0] != '\r') return "CR";
    return nullptr;
}

std::string DescribeDifference(const ListComparer& comparer, const ListPlan& plan, const std::string& file) {
    const std::uint64_t line = comparer.lines();                      // counted from 0 in the file
    const std::uint64_t into = comparer.at() - comparer.lineStart();  // bytes of it that agree
    const std::string account = Number(plan.first + line + 1), fileLine = Number(line + 1);
    if (const char* lineEnd = OtherLineEnd(comparer)) {
        return Format(_("%s differs from the list at account %s (line %s of the file): the account is the same, "
                        "but its line ends with %s alone where the list's lines end with CR LF"),
                      file.c_str(), account.c_str(), fileLine.c_str(), lineEnd);
    }
    if (MostLineBytes(plan) <= kWholeLineShown) {
        const std::string expected = MakeLine(plan, plan.first + line);
        const std::string found = FoundLine(expected, static_cast<std::size_t>(into), comparer.found());
        return Format(_("%s differs from the list at account %s (line %s of the file): expected %s, found %s"),
                      file.c_str(), account.c_str(), fileLine.c_str(), ShownLine(expected, plan.encoding).c_str(),
                      ShownLine(found, plan.encoding).c_str());
    }
    return Format(_("%s differs from the list at account %s (line %s of the file), %s bytes into it: "
                    "expected %s..., found %s..."),
                  file.c_str(), account.c_str(), fileLine.c_str(), Number(into).c_str(),
                  ShownLine(Part(comparer.expected(), kPartShown, plan.encoding), plan.encoding).c_str(),
                  ShownLine(Part(comparer.found(), kPartShown, plan.encoding), plan.encoding).c_str());
}

std::string DescribeEarlyEnd(const ListComparer& comparer, const ListPlan& plan, const std::string& file) {
    const std::uint64_t whole = comparer.lines();
    const std::uint64_t into = comparer.at() - comparer.lineStart();
    if (into) {
        // The account's length: every account's, or this one's where they
        // differ and it can be made to be measured.
        std::uint64_t length = 0;
        if (plan.shape.fixedLength) {
            length = MostLineBytes(plan);
        } else if (MostLineBytes(plan) <= kMeasuredLine) {
            length = MakeLine(plan, plan.first + whole).size();
        }
        if (!length) {
            return Format(_("%s ends inside account %s (line %s of the file), after %s bytes of it"), file.c_str(),
                          Number(plan.first + whole + 1).c_str(), Number(whole + 1).c_str(), Number(into).c_str());
        }
        return Format(_("%s ends inside account %s (line %s of the file), after %s of its %s bytes"), file.c_str(),
                      Number(plan.first + whole + 1).c_str(), Number(whole + 1).c_str(), Number(into).c_str(),
                      Number(length).c_str());
    }
    const std::uint64_t missing = plan.count - whole;
    if (missing == 1) {
        return Format(_("%s is short by 1 account: it ends after %s of the %s (account %s is missing)"), file.c_str(),
                      Number(whole).c_str(), Number(plan.count).c_str(), Number(plan.first + plan.count).c_str());
    }
    return Format(P_("%s is short by %s account: it ends after %s of the %s (accounts %s to %s are missing)",
                     "%s is short by %s accounts: it ends after %s of the %s (accounts %s to %s are missing)", missing),
                  file.c_str(), Number(missing).c_str(), Number(whole).c_str(), Number(plan.count).c_str(),
                  Number(plan.first + whole + 1).c_str(), Number(plan.first + plan.count).c_str());
}

std::string DescribeLongFile(const ListComparer& comparer, const ListPlan& plan, const std::string& file) {
    // The first extra line, as much of it as is shown.
    std::string_view first = comparer.found();
    if (const std::size_t end = first.find('\n'); end != std::string_view::npos) first = first.substr(0, end + 1);
    const std::string extra = ShownLine(Part(first, kPartShown, plan.encoding), plan.encoding);
    if (!comparer.extraCounted()) {
        // A pipe or a device, which may never end: its first extra line is
        // enough to know.
        if (!plan.count) {
            return Format(_("%s is long: the list has no accounts, and it begins with %s"), file.c_str(),
                          extra.c_str());
        }
        return Format(_("%s is long: it goes on after the list's last account (account %s, line %s of the file) "
                        "with %s"),
                      file.c_str(), Number(plan.first + plan.count).c_str(), Number(plan.count).c_str(), extra.c_str());
    }
    const std::uint64_t accounts = comparer.extraLines(), bytes = comparer.extraTail();
    const std::string accountsMore = Format(P_("%s account", "%s accounts", accounts), Number(accounts).c_str());
    const std::string bytesMore = Format(P_("%s byte", "%s bytes", bytes), Number(bytes).c_str());
    const std::string more = !bytes      ? accountsMore
                             : !accounts ? bytesMore
                                         : Format(_("%s and %s"), accountsMore.c_str(), bytesMore.c_str());
    if (!plan.count) {
        return Format(_("%s is long by %s: the list has no accounts, and it begins with %s"), file.c_str(),
                      more.c_str(), extra.c_str());
    }
    return Format(_("%s is long by %s: it goes on after the list's last account (account %s, line %s of the file) "
                    "with %s"),
                  file.c_str(), more.c_str(), Number(plan.first + plan.count).c_str(), Number(plan.count).c_str(),
                  extra.c_str());
}

// The list held against the file's bytes as they are read.
int CompareList(const CliOptions& options, const ListPlan& plan, int fd, const std::string& file,
                const std::string& shown) {
    ListComparer comparer(fd);
    int error = 0;
    {
        Output out(std::nullopt, std::string());
        out.CompareWith(comparer);
        Progress progress(!options.quiet && IsTerminal(2), static_cast<std::int64_t>(plan.count));
        error = WriteList(plan, out, progress);
        if (!error) error = out.Finish();
    }
    switch (comparer.verdict()) {
    case ListComparer::Verdict::Same: break;
    case ListComparer::Verdict::Differs: return Fail(DescribeDifference(comparer, plan, file), kNotTheList);
    case ListComparer::Verdict::EndsEarly: return Fail(DescribeEarlyEnd(comparer, plan, file), kNotTheList);
    case ListComparer::Verdict::GoesOn: return Fail(DescribeLongFile(comparer, plan, file), kNotTheList);
    case ListComparer::Verdict::Unreadable:
        return Fail(Format(_("cannot read %s: %s"), file.c_str(), Reason(comparer.error()).c_str()), kNotTheList);
    }
    if (error) return Fail(Format(_("cannot check %s: %s"), file.c_str(), Reason(error).c_str()), kNotTheList);
    WriteLocaleText(stdout, Format(P_("%s: %s account checked, all as described\n",
                                      "%s: %s accounts checked, all as described\n", plan.count),
                                   shown.c_str(), Number(plan.count).c_str()));
    return kDone;
}

}  // namespace

int VerifyList(const CliOptions& options, const ListPlan& plan) {
    const bool standardInput = *options.verify == "-";
    const std::string file = standardInput ? std::string(_("standard input")) : Quoted(*options.verify);
    const std::string shown = standardInput ? file : ShowableInMessages(*options.verify);
    int fd = 0;  // standard input
    if (!standardInput) {
        fd = OpenForReading(FileNameFromUtf8(*options.verify));
        if (fd < 0) return Fail(Format(_("cannot read %s: %s"), file.c_str(), Reason(errno).c_str()), kNotTheList);
    }
    // A list with passwords, which no run makes twice, is checked line by
    // line; any other, byte for byte.
    const int status = plan.passwords ? VerifyListWithPasswords(options, plan, fd, file, shown)
                                      : CompareList(options, plan, fd, file, shown);
    if (!standardInput) close(fd);
    return status;
}
