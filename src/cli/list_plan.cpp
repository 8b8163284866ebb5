#include "cli/list_plan.h"

#include <vector>

#include "accounts/account_format.h"
#include "cli/engine/unique_order.h"
#include "cli/messages.h"
#include "cli/password_messages.h"
#include "cli/pattern_messages.h"
#include "cli/translation.h"
#include "text/cp936.h"

namespace {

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

// The plan's lines in `encoding`: the accounts' shape and the domain in it;
// or why they cannot be written so.
PlanOrRefusal InEncoding(ListPlan plan, const CliOptions& options, Encoding encoding) {
    plan.encoding = encoding;
    auto shape = MakeShape(plan.pattern, encoding);
    if (const auto* unwritable = std::get_if<UnwritableCharacter>(&shape)) return DescribeUnwritable(*unwritable);
    plan.shape = std::move(std::get<AccountShape>(shape));
    if (!options.domain) return plan;
    switch (encoding) {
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
    return plan;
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
    if (options.hash && !options.password) {
        return std::string(_("--hash needs --password: it writes the hash of each password"));
    }
    if (options.passwordSeed && !options.password) {
        return std::string(_("--password-seed needs --password: it is the seed of the passwords"));
    }
    if (options.verify && options.header) {
        return std::string(_("--verify checks the lines of a list: leave out --header"));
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

// What comes before the list's first line, where the list starts at its
// beginning (so that the parts of --shard, joined, have it once): the
// byte-order mark, and the header row in the user's language.
std::string Prefix(const CliOptions& options, const ListPlan& plan) {
    if (plan.first != 0) return {};
    std::string prefix = options.byteOrderMark ? "\xEF\xBB\xBF" : "";
    if (!options.header) return prefix;
    std::string header = _("account");
    const std::string separator = options.format == ListFormat::Csv ? "," : "\t";
    if (options.password) header += separator + _("password");
    if (options.password && options.hash) header += separator + _("hash");
    header += kLineEnd;
    if (plan.encoding == Encoding::Gbk) header = std::string(TextFromUtf8Lossy(header).view());
    return prefix + header;
}

// The passwords beside the accounts, in `encoding`; or a refusal.
std::variant<std::shared_ptr<const PasswordMaker>, std::string> PlanPasswords(const CliOptions& options,
                                                                              Encoding encoding) {
    auto parsed = ParsePasswordRules(options.passwordRules.value_or(std::string(kDefaultPasswordRules)));
    if (const auto* problem = std::get_if<RulesProblem>(&parsed)) return DescribeRulesProblem(*problem);
    const PasswordRules& rules = std::get<PasswordRules>(parsed);
    std::optional<PasswordMaker> maker = PasswordMaker::Make(rules, encoding);
    if (!maker) {
        return std::string(
            _("invalid rules for --password-rules: too many required sets, or passwords too long under "
              "max-consecutive, to count the passwords exactly"));
    }
    if (maker->Count().IsZero()) {
        return Format(_("invalid rules for --password-rules: they allow no password: %s"),
                      WhyNoPassword(rules).c_str());
    }
    if (maker->Count() == BigCount(1)) {
        return std::string(
            _("invalid rules for --password-rules: they allow only one password, which every account would get"));
    }
    return std::make_shared<const PasswordMaker>(std::move(*maker));
}

}  // namespace

std::variant<ListPlans, std::string> PlanList(const CliOptions& options, const RunFacts& facts) {
    ListPlan plan;
    if (auto refusal = ChoosePattern(options, plan.pattern)) return std::move(*refusal);

    // A terminal shows characters in its own set; a file or a pipe gets code
    // page 936, as the window exports it, unless --encoding says otherwise.
    const Encoding forFile = options.encoding.value_or(Encoding::Gbk);
    const Encoding forTerminal = options.encoding.value_or(facts.terminalEncoding.value_or(Encoding::Utf8));
    PlanOrRefusal file = InEncoding(plan, options, forFile);
    std::optional<PlanOrRefusal> terminal;
    if (facts.mayBeTerminal && forTerminal != forFile) terminal = InEncoding(plan, options, forTerminal);
    // A domain or a pattern refused whatever the output turns out to be is
    // refused before anything is opened.
    if (const auto* refusal = std::get_if<std::string>(&file)) {
        if (!terminal || std::holds_alternative<std::string>(*terminal)) return *refusal;
    }
    if (auto refusal = RefusedCombination(options)) return std::move(*refusal);

    // The rest is the same in either encoding: the slice of the sequence
    // (its size does not depend on the encoding), the seed, the threads.
    ListPlan& any = std::holds_alternative<ListPlan>(file) ? std::get<ListPlan>(file) : std::get<ListPlan>(*terminal);
    if (auto refusal = SliceList(options, any)) return std::move(*refusal);
    std::optional<PasswordKey> passwordKey;
    if (options.password) {
        passwordKey = options.passwordSeed ? PasswordKeyFromSeed(*options.passwordSeed) : facts.secureKey;
        if (!passwordKey) return std::string(_("--password: the system gives no secure random numbers"));
    }
    const std::uint32_t seed = options.seed ? *options.seed : facts.chosenSeed;
    for (PlanOrRefusal* each : {&file, terminal ? &*terminal : nullptr}) {
        if (!each || !std::holds_alternative<ListPlan>(*each)) continue;
        ListPlan& made = std::get<ListPlan>(*each);
        made.first = any.first;
        made.count = any.count;
        made.seed = seed;
        if (options.unique) made.uniqueKey = UniqueOrder::KeyFromSeed(seed);
        made.jobs = options.jobs.value_or(facts.processors);
        made.format = options.format;
        made.hash = options.hash;
        made.prefix = Prefix(options, made);
        if (!options.password) continue;
        auto passwords = PlanPasswords(options, made.encoding);
        if (auto* refusal = std::get_if<std::string>(&passwords)) return std::move(*refusal);
        made.passwords = std::move(std::get<std::shared_ptr<const PasswordMaker>>(passwords));
        made.passwordKey = *passwordKey;
        made.passwordOverflowKey = OverflowKey(*passwordKey);
    }
    return ListPlans{std::move(file), std::move(terminal)};
}
