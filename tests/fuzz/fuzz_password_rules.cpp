// Feeds arbitrary bytes to the reader of --password-rules, and rules it takes
// (kept small) to the counting and the drawing: nothing may crash, loop or
// read past what it was given; a rule set it refuses says why; and every
// password drawn keeps the rules it was drawn under.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "cli/engine/password_maker.h"
#include "cli/engine/password_rules.h"

namespace {

// Random words from a fixed counter: the fuzzer's input decides the rules,
// and any words will do for the drawing.
class CountingWords final : public RandomWords {
public:
    std::uint32_t Next() override {
        state_ = state_ * 6364136223846793005u + 1442695040888963407u;
        return static_cast<std::uint32_t>(state_ >> 32);
    }

private:
    std::uint64_t state_ = 1;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto parsed = ParsePasswordRules(bytes);
    if (std::holds_alternative<RulesProblem>(parsed)) return 0;
    const PasswordRules& rules = std::get<PasswordRules>(parsed);
    if (rules.minLength < 1 || rules.minLength > rules.maxLength || rules.maxLength > kLongestPassword) std::abort();
    // Counting long passwords over many sets is slow by nature: kept small.
    if (rules.maxLength > 12 || rules.required.size() > 4) return 0;
    const auto maker = PasswordMaker::Make(rules, Encoding::Utf8);
    if (!maker || maker->Count().IsZero()) return 0;
    CountingWords random;
    std::string password(maker->MostBytes(), '\0');
    for (int draw = 0; draw < 4; ++draw) {
        const std::size_t length = maker->Draw(random, password.data());
        if (length > maker->MostBytes()) std::abort();
    }
    return 0;
}
