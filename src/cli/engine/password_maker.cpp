/*
 * Builds the tables behind PasswordMaker and draws passwords from them uniformly. Make expands the
 * allowed ranges into an alphabet, groups characters by the bitmask of required sets that contain
 * them, and stores each character's bytes. It then counts completions by dynamic programming over
 * states (sets met, last group, run length) and remaining length, and from those counts derives
 * per-length counts, the total, and whether plain trying is cheap enough. DrawLength and
 * DrawWeighed consume completions_ in the same order that Make summed it, so every allowed
 * password is equally likely. Keeps checks a password directly against the rules.
 */
#include "cli/engine/password_maker.h"

#include <algorithm>
#include <string>

#include "text/cp936.h"

namespace {

// Counting more cells than this would keep the user waiting.
constexpr std::size_t kMostCells = 2'000'000;

}  // namespace

std::optional<PasswordMaker> PasswordMaker::Make(const PasswordRules& rules, Encoding encoding) {
    PasswordMaker maker;
    maker.rules_ = rules;
    // At most 16 required sets keeps the signature table at 65536 entries or fewer, with each mask
    // fitting in 32 bits.
    if (rules.required.size() > 16) return std::nullopt;
    // For example, 3 required sets give a full mask of 0b111, which is 7.
    maker.fullMask_ = (std::uint32_t{1} << rules.required.size()) - 1;
    // The alphabet, and each character's group: the required sets it is in.
    std::vector<std::uint32_t> signatureGroup(std::size_t{1} << rules.required.size(), kNoGroup);
    for (const auto& [from, to] : rules.allowed) {
        for (char32_t c = from; c <= to; ++c) {
            std::uint32_t signature = 0;
            for (std::size_t set = 0; set < rules.required.size(); ++set) {
                for (const auto& [low, high] : rules.required[set]) {
                    if (c >= low && c <= high) signature |= std::uint32_t{1} << set;
                }
            }
            // Characters with the same signature share one group, numbered in the order the
            // signatures first appear; a group's characters are interchangeable for counting.
            std::uint32_t& group = signatureGroup[signature];
            if (group == kNoGroup) {
                group = static_cast<std::uint32_t>(maker.groups_.size());
                maker.groups_.emplace_back();
                maker.groupMask_.push_back(signature);
            }
            const auto place = static_cast<std::uint32_t>(maker.alphabet_.size());
            maker.alphabet_.push_back(c);
            maker.groupOf_.push_back(group);
            maker.maskOf_.push_back(signature);
            maker.placeInGroup_.push_back(static_cast<std::uint32_t>(maker.groups_[group].size()));
            maker.groups_[group].push_back(place);
            std::array<char, 4> bytes{};
            std::string encoded;
            if (encoding == Encoding::Gbk) {
                encoded = CharacterInCp936(c).value_or("?");
            } else {
                AppendUtf8(encoded, c);
            }
            // The bytes go into a fixed four-byte slot; byteCounts_ records how many of them are
            // used.
            std::copy(encoded.begin(), encoded.end(), bytes.begin());
            maker.bytes_.push_back(bytes);
            maker.byteCounts_.push_back(static_cast<std::uint8_t>(encoded.size()));
            maker.mostCharacterBytes_ = std::max(maker.mostCharacterBytes_, encoded.size());
        }
    }
    // A max-consecutive that the longest password cannot break counts as none.
    maker.trackRuns_ = rules.maxConsecutive && *rules.maxConsecutive < rules.maxLength;
    if (rules.maxConsecutive) maker.longestRun_ = *rules.maxConsecutive;
    const bool runs = maker.trackRuns_;
    // With max-consecutive 2, a state tells runs of length 1 and 2 apart.
    maker.runs_ = runs ? *rules.maxConsecutive : 1;
    // One slot per group, plus a last slot for the start, when no character has been placed yet.
    const std::size_t groupSlots = runs ? maker.groups_.size() + 1 : 1;
    // For example, lower, upper and digit required as three disjoint groups with max-consecutive 2
    // give 8 × 4 × 2 = 64 states; at a maxLength of 16 that is 64 × 17 = 1088 cells.
    const std::size_t states = (std::size_t{maker.fullMask_} + 1) * groupSlots * maker.runs_;
    if (states * (rules.maxLength + 1) > kMostCells) return std::nullopt;

    // completions_[k][s], from k = 0 up.
    const State start{0, kNoGroup, 0};
    maker.completions_.assign(rules.maxLength + 1, std::vector<BigCount>(states));
    for (std::size_t s = 0; s < states; ++s) {
        // The index is (mask × groupSlots + slot) × runs_ + run − 1, so dividing recovers the
        // mask. With no characters left, a state counts one way exactly when every required set
        // has been met.
        const auto mask = static_cast<std::uint32_t>(s / (groupSlots * maker.runs_));
        if (mask == maker.fullMask_) maker.completions_[0][s] = BigCount(1);
    }
    for (std::size_t k = 1; k <= rules.maxLength; ++k) {
        for (std::size_t s = 0; s < states; ++s) {
            const auto mask = static_cast<std::uint32_t>(s / (groupSlots * maker.runs_));
            const std::size_t slot = s / maker.runs_ % groupSlots;
            // Without run tracking, every state has the group kNoGroup and a run of 1.
            const State state{mask, runs && slot < maker.groups_.size() ? static_cast<std::uint32_t>(slot) : kNoGroup,
                              static_cast<std::uint32_t>(s % maker.runs_) + 1};
            BigCount ways;
            for (std::uint32_t h = 0; h < maker.groups_.size(); ++h) {
                const std::uint32_t next = mask | maker.groupMask_[h];
                const auto size = static_cast<std::uint32_t>(maker.groups_[h].size());
                const bool same = runs && h == state.group;
                // Within the last character's own group, only size − 1 characters start a fresh
                // run; for a 25-character group, 24 choices lead to run 1. Without run tracking,
                // all size choices do.
                if (size > (same ? 1u : 0u)) {
                    ways += maker.Completions(k - 1, State{next, h, 1}).Times(size - (same ? 1 : 0));
                }
                // Repeating the last character is allowed only while the run stays within
                // max-consecutive.
                if (same && state.run < maker.runs_) ways += maker.Completions(k - 1, State{next, h, state.run + 1});
            }
            maker.completions_[k][s] = std::move(ways);
        }
    }
    const std::size_t startIndex = maker.StateIndex(start);
    BigCount tries(1);
    for (std::size_t length = 0; length <= rules.maxLength; ++length) {
        const BigCount& count = maker.completions_[length][startIndex];
        // Lengths below minLength get zero weight, so DrawLength never lands on them.
        maker.byLength_.push_back(length >= rules.minLength ? count : BigCount());
        // Trying pays where one try in 32 or more keeps the rules.
        maker.byTrying_.push_back(!(count.Times(32) < tries));
        if (length >= rules.minLength) maker.total_ += count;
        tries = tries.Times(static_cast<std::uint32_t>(maker.alphabet_.size()));
    }
    return maker;
}

std::size_t PasswordMaker::StateIndex(const State& state) const {
    // Without run tracking, the index space is just the masks 0 to fullMask_.
    if (!trackRuns_) return state.mask;
    const std::size_t slots = groups_.size() + 1;
    const std::size_t slot = state.group == kNoGroup ? groups_.size() : state.group;
    // The start state's run of 0 shares the index of run 1, matching the decoding in Make.
    return (state.mask * slots + slot) * runs_ + (state.run ? state.run - 1 : 0);
}

const BigCount& PasswordMaker::Completions(std::size_t left, const State& state) const {
    return completions_[left][StateIndex(state)];
}

std::size_t PasswordMaker::DrawLength(RandomWords& random) const {
    if (rules_.minLength == rules_.maxLength) return rules_.minLength;
    // drawn is uniform below the total, and the walk subtracts each length's count. With 10
    // passwords at length 8 and 30 at length 9, drawn 0–9 gives 8 and 10–39 gives 9. The walk ends
    // because the total is the sum of these counts.
    BigCount drawn = BigCount::Below(total_, [&random] { return random.Next(); });
    for (std::size_t length = rules_.minLength;; ++length) {
        if (drawn < byLength_[length]) return length;
        drawn -= byLength_[length];
    }
}

void PasswordMaker::DrawWeighed(RandomWords& random, std::size_t length, std::uint32_t* places) const {
    std::size_t made = 0;
    const bool runs = trackRuns_;
    State state{0, kNoGroup, 0};
    for (std::size_t left = length; left > 0; --left) {
        // drawn is uniform over every completion from this state; the loop over h partitions that
        // count exactly as Make built it, so the inner loop always breaks.
        BigCount drawn = BigCount::Below(Completions(left, state), [&random] { return random.Next(); });
        for (std::uint32_t h = 0;; ++h) {
            const std::uint32_t next = state.mask | groupMask_[h];
            const auto size = static_cast<std::uint32_t>(groups_[h].size());
            const bool same = runs && h == state.group;
            // Another character of group h than the last.
            const std::uint32_t others = size - (same ? 1 : 0);
            const BigCount other = others ? Completions(left - 1, State{next, h, 1}).Times(others) : BigCount();
            if (drawn < other) {
                // Each of the `others` characters accounts for an equal share of `other`, so a
                // uniform index among them keeps the draw uniform.
                std::uint32_t at = WordBelow(random, others);
                // Skips the previous character's position in the group; for example, if the last
                // character sat at 3, an index of 3 becomes 4. `same` is true only after a first
                // character, so places[made - 1] exists.
                if (same && at >= placeInGroup_[places[made - 1]]) ++at;
                places[made++] = groups_[h][at];
                state = State{next, h, 1};
                break;
            }
            drawn -= other;
            // The last character again.
            if (same && state.run < runs_) {
                const BigCount& again = Completions(left - 1, State{next, h, state.run + 1});
                if (drawn < again) {
                    places[made] = places[made - 1];
                    ++made;
                    state = State{next, h, state.run + 1};
                    break;
                }
                drawn -= again;
            }
        }
    }
}

bool PasswordMaker::Keeps(const std::u32string& password) const {
    if (password.size() < rules_.minLength || password.size() > rules_.maxLength) return false;
    std::uint32_t mask = 0;
    std::size_t run = 0;
    for (std::size_t i = 0; i < password.size(); ++i) {
        // The binary search needs alphabet_ to be ascending, which holds when the rule ranges are
        // in order and apart.
        const auto found = std::lower_bound(alphabet_.begin(), alphabet_.end(), password[i]);
        if (found == alphabet_.end() || *found != password[i]) return false;
        mask |= groupMask_[groupOf_[static_cast<std::size_t>(found - alphabet_.begin())]];
        // The run counts identical characters in a row, not characters of the same group.
        run = i > 0 && password[i] == password[i - 1] ? run + 1 : 1;
        if (rules_.maxConsecutive && run > *rules_.maxConsecutive) return false;
    }
    return mask == fullMask_;
}
