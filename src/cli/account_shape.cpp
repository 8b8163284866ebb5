/*
 * MakeShape turns each pattern element into a ShapeElement in the chosen encoding. A literal keeps
 * its own bytes. A class gets a kind (window Chinese characters, exactly a-z, exactly 0-9, or
 * otherwise a table), and each of its members is encoded in turn. The first character that the
 * encoding cannot write ends the work and returns that character with its element's position.
 * Along the way it totals the longest account's bytes and tracks whether every account has that
 * length.
 */
#include "cli/account_shape.h"

#include <optional>

#include "accounts/hanzi_range.h"
#include "text/cp936.h"

namespace {

// GBK goes through the code page 936 table, which can lack a character; the UTF-8 path always
// returns bytes.
std::optional<std::string> Encoded(char32_t c, Encoding encoding) {
    if (encoding == Encoding::Gbk) return CharacterInCp936(c);
    std::string utf8;
    AppendUtf8(utf8, c);
    return utf8;
}

// True only for a class made of exactly this one range, so a class such as a-z plus 0-9 becomes a
// table.
bool IsRange(const CharacterClass& characters, char32_t from, char32_t to) {
    return !characters.IsWindowHanzi() && characters.Ranges().size() == 1 &&
           characters.Ranges()[0] == std::pair<char32_t, char32_t>(from, to);
}

}  // namespace

std::variant<AccountShape, UnwritableCharacter> MakeShape(const Pattern& pattern, Encoding encoding) {
    AccountShape shape;
    for (const PatternElement& element : pattern.elements) {
        ShapeElement made;
        made.least = element.least;
        made.most = element.most;
        if (!element.isClass) {
            const auto bytes = Encoded(element.literal, encoding);
            if (!bytes) return UnwritableCharacter{element.literal, element.position};
            made.bytes = *bytes;
            made.width = static_cast<std::uint32_t>(bytes->size());
        } else {
            const CharacterClass& characters = element.characters;
            made.radix = characters.Size();
            made.kind = characters.IsWindowHanzi()        ? ShapeElement::Kind::WindowHanzi
                        : IsRange(characters, U'a', U'z') ? ShapeElement::Kind::Letters
                        : IsRange(characters, U'0', U'9') ? ShapeElement::Kind::Digits
                                                          : ShapeElement::Kind::Table;
            // Every character's bytes, so that each can be written at once.
            std::vector<std::string> members;
            members.reserve(made.radix);
            bool sameWidth = true;
            for (std::uint32_t v = 0; v < made.radix; ++v) {
                const char32_t c = characters.Member(v);
                auto bytes = Encoded(c, encoding);
                if (!bytes) return UnwritableCharacter{c, element.position};
                // Each member's length is compared with the first member's length, and the first
                // member always matches itself.
                sameWidth = sameWidth && bytes->size() == (members.empty() ? bytes->size() : members[0].size());
                members.push_back(std::move(*bytes));
            }
            if (sameWidth) {
                made.width = static_cast<std::uint32_t>(members[0].size());
                // Packed members are sliced later by Member(v) at v × width; for example, 26
                // letters give width 1 and 26 bytes.
                for (const std::string& member : members) made.bytes += member;
            } else {
                made.members = std::move(members);
            }
        }
        // A table of mixed widths has width 0, so its widest member bounds each repetition: most 8
        // with a widest member of 3 bytes adds 24.
        std::uint32_t widest = made.width;
        for (const std::string& member : made.members) widest = std::max<std::uint32_t>(widest, member.size());
        shape.mostBytes += std::uint64_t(made.most) * widest;
        // One element that varies in count, or whose members differ in width, makes the accounts
        // vary in length.
        shape.fixedLength = shape.fixedLength && !made.Varies() && made.width;
        shape.elements.push_back(std::move(made));
    }
    return shape;
}
