#pragma once
// A pattern (cli/pattern.h) made ready to write accounts in one encoding:
// each element's characters in the encoding's bytes, and how they are drawn.
// The window's three kinds of characters keep their own ways, which the
// window's generators and the unique order's fast paths know: lowercase
// letters, digits and the 1849 Chinese characters; every other class is a
// table of its characters.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/options.h"
#include "cli/pattern.h"

struct ShapeElement {
    enum class Kind : std::uint8_t { Literal, Letters, Digits, WindowHanzi, Table };
    Kind kind = Kind::Literal;
    std::uint32_t radix = 1;  // the characters drawn from; 1 for a literal
    std::uint32_t least = 1, most = 1;
    // The bytes of each character when they are all as long, else 0.
    std::uint32_t width = 0;
    // A literal's bytes; a table's characters one after another, each
    // `width` long (or, when their lengths differ, in `members`).
    std::string bytes;
    std::vector<std::string> members;

    bool Varies() const { return least != most; }
    bool Draws() const { return kind != Kind::Literal; }
    // Character v of a table or a literal (v = 0), in the encoding's bytes.
    std::string_view Member(std::uint32_t v) const {
        if (width) return std::string_view(bytes).substr(std::size_t(v) * width, width);
        return members[v];
    }
};

struct AccountShape {
    std::vector<ShapeElement> elements;
    std::uint64_t mostBytes = 0;  // the longest account, without its line end
    bool fixedLength = true;      // every account has mostBytes
};

// A character of the pattern that the encoding has no bytes for.
struct UnwritableCharacter {
    char32_t character;
    std::size_t position;  // of its element in the pattern, from 1
};

std::variant<AccountShape, UnwritableCharacter> MakeShape(const Pattern& pattern, Encoding encoding);
