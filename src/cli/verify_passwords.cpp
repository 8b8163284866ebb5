/*
 * Checks a file against a list whose accounts carry passwords, which cannot be made again byte for
 * byte. The engine writes the accounts alone into Checker. Checker splits them at CR LF and, for
 * each one, takes the file's next line from FileLines, splits that line into tab or CSV fields,
 * compares the account field, tests the password against the plan's rules and, where the list has
 * hashes, checks the hash. The first problem stops the writing. VerifyListWithPasswords then
 * reports that problem, a read error, a line after the last account, or how many accounts were
 * checked. Begins must be called before the first Next.
 */
#include "cli/verify_passwords.h"

#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "cli/locale_text.h"
#include "cli/messages.h"
#include "cli/progress.h"
#include "cli/system.h"
#include "cli/translation.h"
#include "text/cp936.h"

namespace {

std::string Number(std::uint64_t n) { return std::to_string(n); }

// The lines of a file, read as they are needed: each without its CR LF.
class FileLines {
public:
    // `longest`: no line of the list is longer; a file's line that is, is
    // cut there (it cannot be the list's), so that a file without line ends
    // is never read whole into memory.
    FileLines(int fd, std::size_t longest) : fd_(fd), longest_(longest) {}
    // The next line, or nothing at the end (`error` then says whether the
    // reading failed). A last line without CR LF is a line too.
    std::optional<std::string> Next() {
        for (;;) {
            // A line ends only at CR LF, so a lone CR or LF stays inside the line and makes it
            // differ.
            const std::size_t end = buffer_.find("\r\n", at_);
            if (end != std::string::npos) {
                std::string line = buffer_.substr(at_, end - at_);
                at_ = end + 2;
                return line;
            }
            // With more than longest_ unread bytes and no CR LF among them, longest_ + 1 bytes
            // become one line, one byte more than any list line. For example, with longest_ 40,
            // 100 bytes without a line end give a 41-byte line, and the rest is searched again.
            if (buffer_.size() - at_ > longest_) {
                std::string line = buffer_.substr(at_, longest_ + 1);
                at_ += longest_ + 1;
                return line;
            }
            // A tail without CR LF is the last line. An empty tail gives nothing, so a file ending
            // in CR LF has no empty last line.
            if (ended_) {
                if (at_ == buffer_.size()) return std::nullopt;
                std::string rest = buffer_.substr(at_);
                at_ = buffer_.size();
                return rest;
            }
            // Taken bytes are dropped before each read, so the buffer holds about one unfinished
            // line and one chunk, not the whole file.
            buffer_.erase(0, at_);
            at_ = 0;
            char chunk[1 << 16];
            const ssize_t got = read(fd_, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) error_ = errno;
            // A failed read and the end of the file both end the lines; error_ keeps errno so that
            // callers can tell the two apart.
            if (got <= 0) ended_ = true;
            if (got > 0) buffer_.append(chunk, static_cast<std::size_t>(got));
        }
    }
    int error() const { return error_; }
    // Whether the file begins with `prefix` (a byte-order mark), which is
    // then passed over.
    bool Begins(std::string_view prefix) {
        // Only as many bytes are read as the prefix needs. With an empty prefix nothing is read
        // and the comparison succeeds.
        while (buffer_.size() < prefix.size() && !ended_) {
            char chunk[64];
            const ssize_t got = read(fd_, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) ended_ = true;
            if (got > 0) buffer_.append(chunk, static_cast<std::size_t>(got));
        }
        // A file shorter than the prefix fails this comparison.
        if (buffer_.compare(0, prefix.size(), prefix) != 0) return false;
        at_ = prefix.size();
        return true;
    }

private:
    int fd_;
    std::size_t longest_;
    std::string buffer_;
    std::size_t at_ = 0;
    bool ended_ = false;
    int error_ = 0;
};

// A line's fields: split at tabs, or read as CSV (RFC 4180, the line
// holding no line break).
std::vector<std::string> Fields(std::string_view line, ListFormat format) {
    // Starting with one empty field, an empty line gives one field and n separators give n + 1
    // fields.
    std::vector<std::string> fields(1);
    if (format != ListFormat::Csv) {
        for (const char c : line) {
            if (c == '\t') {
                fields.emplace_back();
            } else {
                fields.back() += c;
            }
        }
        return fields;
    }
    // A quote opens quoting only at the start of a field, and inside quotes a doubled quote is one
    // quote: "a,""b""",c gives the fields a,"b" and c.
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"' && fields.back().empty()) {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// A password's characters, from the list's encoding.
std::u32string Characters(const std::string& bytes, Encoding encoding) {
    std::u32string characters;
    if (encoding == Encoding::Gbk) {
        // Each 16-bit unit becomes one character as it is.
        for (const char16_t unit : DecodeCp936(bytes)) characters += unit;
        return characters;
    }
    std::string_view rest(bytes);
    while (!rest.empty()) {
        const auto character = ReadUtf8(rest);
        // A byte that starts no valid character becomes U+FFFD and only that byte is passed over,
        // so a malformed password still reaches the rules.
        characters += character ? character->codePoint : U'\uFFFD';
        rest.remove_prefix(character ? character->length : 1);
    }
    return characters;
}

// The accounts of the list as the engine makes them, each checked against
// the file's next line as it comes.
class Checker final : public LineBuffer {
public:
    // Only references are kept: the plan, the file and the name must outlive the checker.
    Checker(const ListPlan& plan, FileLines& file, const std::string& name) : plan_(plan), file_(file), name_(name) {}

    // Lines the buffer has already made are taken before the bytes of this call, so the expected
    // text stays in order.
    int Flush() override { return Take(TakeMade()); }
    int Write(std::string_view bytes) override {
        if (const int error = Take(TakeMade())) return error;
        return Take(bytes);
    }
    // What was found, once the lines are all made.
    const std::string& problem() const { return problem_; }
    std::uint64_t checked() const { return checked_; }

private:
    // Only whole lines are checked; an unfinished tail waits for the next call. For example,
    // "a\r\nb" checks a and keeps b.
    int Take(std::string_view made) {
        expected_.append(made);
        std::size_t start = 0;
        for (std::size_t end; problem_.empty() && (end = expected_.find("\r\n", start)) != std::string::npos;
             start = end + 2) {
            Check(expected_.substr(start, end - start));
        }
        expected_.erase(0, start);
        // The nonzero result makes the engine stop writing; callers read problem() first, so this
        // code is not reported as a failure to check.
        return problem_.empty() ? 0 : ECANCELED;  // the first problem ends the run
    }

    void Check(const std::string& account) {
        const std::string line = Number(checked_ + 1), number = Number(plan_.first + checked_ + 1);
        const std::optional<std::string> found = file_.Next();
        if (!found) {
            problem_ = file_.error() ? Format(_("cannot read %s: %s"), name_.c_str(), Reason(file_.error()).c_str())
                                     : Format(_("%s is short: it ends after %s of the %s accounts"), name_.c_str(),
                                              Number(checked_).c_str(), Number(plan_.count).c_str());
            return;
        }
        std::vector<std::string> fields = Fields(*found, plan_.format);
        // The fields are account, password and, when the list has hashes, the hash.
        const std::size_t expected = plan_.hash ? 3 : 2;
        if (fields.size() != expected) {
            problem_ = Format(P_("%s: line %s (account %s) has %s field where the list has %s",
                                 "%s: line %s (account %s) has %s fields where the list has %s", fields.size()),
                              name_.c_str(), line.c_str(), number.c_str(), Number(fields.size()).c_str(),
                              Number(expected).c_str());
            return;
        }
        if (fields[0] != account) {
            const auto shown = [this](const std::string& bytes) {
                return plan_.encoding == Encoding::Utf8 ? ShowableInMessages(bytes) : ShowableCp936(bytes);
            };
            problem_ =
                Format(_("%s differs from the list at account %s (line %s of the file): expected '%s', found '%s'"),
                       name_.c_str(), number.c_str(), line.c_str(), shown(account).c_str(), shown(fields[0]).c_str());
            return;
        }
        if (!plan_.passwords->Keeps(Characters(fields[1], plan_.encoding))) {
            problem_ = Format(_("%s: the password on line %s (account %s) breaks the rules"), name_.c_str(),
                              line.c_str(), number.c_str());
            return;
        }
        if (plan_.hash) {
            // For a GBK list the hash is checked against the password's UTF-8 form.
            const std::string typed = plan_.encoding == Encoding::Gbk ? Cp936ToUtf8(fields[1]) : fields[1];
            if (!HashMatches(fields[2], typed)) {
                problem_ = Format(_("%s: the hash on line %s (account %s) is not the hash of its password"),
                                  name_.c_str(), line.c_str(), number.c_str());
                return;
            }
        }
        // An account counts only once every check on it has passed.
        ++checked_;
    }

    const ListPlan& plan_;
    FileLines& file_;
    const std::string& name_;
    std::string expected_;  // made, not yet checked
    std::string problem_;
    std::uint64_t checked_ = 0;
};

}  // namespace

int VerifyListWithPasswords(const CliOptions& options, const ListPlan& plan, int fd, const std::string& name,
                            const std::string& shown) {
    // The bound is the longest line of the full list, passwords and hashes included.
    FileLines file(fd, static_cast<std::size_t>(MostLineBytes(plan)));
    // The prefix is checked here because the plan for the accounts alone is made without it.
    if (!file.Begins(plan.prefix)) {
        return Fail(Format(_("%s does not begin with the byte-order mark (EF BB BF) of the list"), name.c_str()),
                    kNotTheList);
    }
    // The accounts alone, as the list without passwords has them; a
    // byte-order mark first, where the list has one.
    ListPlan accounts = plan;
    // Without passwords, hashes or CSV the engine writes each account alone on a CR LF line,
    // matching the first field of the file's lines.
    accounts.passwords.reset();
    accounts.hash.reset();
    accounts.format = ListFormat::Lines;
    accounts.prefix.clear();
    // The checker gets the full plan, for the field count, the rules and the hash, while the
    // engine works from the plan for the accounts alone.
    Checker checker(plan, file, name);
    int error = 0;
    {
        // The progress display is destroyed at the end of this block, before any message is
        // written.
        Progress progress(!options.quiet && IsTerminal(2), static_cast<std::int64_t>(plan.count));
        error = WriteList(accounts, checker, progress);
        // Flush checks any lines the buffer still holds.
        if (!error) error = checker.Flush();
    }
    std::optional<std::string> extra;
    // One more line is read only when every account matched; an extra CR LF alone yields an empty
    // line and counts as long.
    if (checker.problem().empty() && !error) extra = file.Next();
    // A problem outranks the error it caused to be returned.
    if (!checker.problem().empty()) return Fail(checker.problem(), kNotTheList);
    if (error) return Fail(Format(_("cannot check %s: %s"), name.c_str(), Reason(error).c_str()), kNotTheList);
    if (extra) {
        return Fail(Format(_("%s is long: it goes on after the list's last account (account %s, line %s of the file)"),
                           name.c_str(), Number(plan.first + plan.count).c_str(), Number(plan.count).c_str()),
                    kNotTheList);
    }
    const std::string checked =
        plan.hash
            ? Format(P_("%s: %s account checked, as described, with its password under the rules and its hash",
                        "%s: %s accounts checked, as described, with their passwords under the rules and their "
                        "hashes",
                        plan.count),
                     shown.c_str(), Number(plan.count).c_str())
            : Format(P_("%s: %s account checked, as described, with its password under the rules",
                        "%s: %s accounts checked, as described, with their passwords under the rules", plan.count),
                     shown.c_str(), Number(plan.count).c_str());
    WriteLocaleText(stdout, checked + "\n");
    return kDone;
}
