/*
 * Tells controls and line breaks apart from other code points, using fixed ranges.
 */
#include "text/characters.h"

#include <algorithm>
#include <utility>

namespace {

// Every control character and line break, as ranges in order.
constexpr std::pair<char32_t, char32_t> kControlsAndBreaks[] = {{0x00, 0x1F}, {0x7F, 0x9F}, {0x2028, 0x2029}};

}  // namespace

bool IsControlCharacter(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

bool IsLineBreak(char32_t c) { return c == U'\n' || c == U'\r' || c == 0x85 || c == 0x2028 || c == 0x2029; }

std::optional<char32_t> FirstControlOrLineBreak(char32_t from, char32_t to) {
    for (const auto& [low, high] : kControlsAndBreaks) {
        if (from <= high && to >= low) return std::max(from, low);
    }
    return std::nullopt;
}
