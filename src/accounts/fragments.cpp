#include "accounts/fragments.h"

#include <cstddef>
#include <optional>

#include "accounts/fragment_steps.h"
#include "accounts/pump.h"

namespace {

// Room for small fragments up front; longer ones grow as they go, so that an
// absurd count fails only when memory really runs out.
constexpr std::size_t kLargestReservation = 1 << 16;

// A fragment's characters, gathered into a text.
class FragmentText {
public:
    FragmentText(std::int32_t count, std::size_t bytesPerCharacter) {
        if (count < 1) return;
        const std::size_t wanted = static_cast<std::size_t>(count) * bytesPerCharacter;
        text_.emplace(wanted < kLargestReservation ? wanted : kLargestReservation);
    }
    void AppendByte(char byte) { text_->Append(byte); }
    void AppendHanzi(unsigned char lead, unsigned char trail) {
        text_->Append(static_cast<char>(lead));
        text_->Append(static_cast<char>(trail));
    }
    Text Finish() { return text_ ? text_->Finish() : Text(); }

private:
    std::optional<TextBuilder> text_;
};

template <class Generate>
Text Fragment(std::int32_t count, std::size_t bytesPerCharacter, Generate generate) {
    FragmentText fragment(count, bytesPerCharacter);
    generate(count, fragment, [] { return CallPump(); });
    return fragment.Finish();
}

}  // namespace

Text RandomLetters(std::int32_t count) {
    return Fragment(count, 1, [](std::int32_t n, FragmentText& out, auto pump) { GenerateLetters(n, out, pump); });
}

Text RandomHanzi(std::int32_t count) {
    return Fragment(count, 2, [](std::int32_t n, FragmentText& out, auto pump) { GenerateHanzi(n, out, pump); });
}

Text RandomDigits(std::int32_t count) {
    return Fragment(count, 1, [](std::int32_t n, FragmentText& out, auto pump) { GenerateDigits(n, out, pump); });
}
