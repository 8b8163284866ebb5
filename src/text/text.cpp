/*
 * Implements the owning values over heap.h's blocks. A non-empty Text owns a block with a zero
 * byte after its size_ bytes; an empty one holds null. TextBuilder keeps one spare byte beyond its
 * contents, and Finish writes the zero there before handing the block to a Text. Bytes holds
 * exactly count_ bytes with no terminator. The free functions build their results through
 * FromBytes or TextBuilder.
 */
#include "text/text.h"

#include <cstring>
#include <limits>

#include "text/heap.h"

namespace {

// Allocates one extra byte for the zero that data() promises. The copy is skipped for empty input,
// whose data() may be null.
char* CopyIntoBlock(std::string_view bytes) {
    char* block = static_cast<char*>(AllocateBlock(bytes.size() + 1));
    if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
    block[bytes.size()] = '\0';
    return block;
}

}  // namespace

Text Text::FromBytes(std::string_view bytes) {
    // Cutting at the first zero keeps the rule that a Text holds none. For example, "ab\0c"
    // becomes "ab", and "\0x" becomes the empty Text with no block.
    const std::size_t zero = bytes.find('\0');
    if (zero != std::string_view::npos) bytes = bytes.substr(0, zero);
    if (bytes.empty()) return Text();
    return Text(CopyIntoBlock(bytes), bytes.size());
}

Text::Text(const Text& other) {
    if (!other.empty()) {
        block_ = CopyIntoBlock(other.view());
        size_ = other.size_;
    }
}

Text::Text(Text&& other) noexcept : block_(other.block_), size_(other.size_) {
    other.block_ = nullptr;
    other.size_ = 0;
}

Text& Text::operator=(const Text& other) {
    // Copies into a temporary, then move-assigns it, and that move releases the old block.
    if (this != &other) *this = Text(other);
    return *this;
}

Text& Text::operator=(Text&& other) noexcept {
    if (this != &other) {
        ReleaseBlock(block_);
        block_ = other.block_;
        size_ = other.size_;
        other.block_ = nullptr;
        other.size_ = 0;
    }
    return *this;
}

Text::~Text() { ReleaseBlock(block_); }

TextBuilder::TextBuilder(std::size_t expected) {
    if (expected) {
        // One byte more than expected leaves room for the terminator. For example, 5 expected
        // bytes get a block of 6, so JoinTexts never grows.
        capacity_ = expected + 1;
        block_ = static_cast<char*>(AllocateBlock(capacity_));
    }
}

TextBuilder::~TextBuilder() { ReleaseBlock(block_); }

void TextBuilder::Grow(std::size_t more) {
    constexpr std::size_t kLargest = std::numeric_limits<std::size_t>::max();
    // A size that cannot even be counted is memory that cannot be had.
    if (more > kLargest - size_ - 1) ReportOutOfMemory(kLargest);
    const std::size_t needed = size_ + more + 1;
    // Doubles from 16 or from the current capacity. For example, with size 0 and 20 more bytes, 21
    // are needed, so 16 becomes 32. Past half of the largest size, it takes exactly what is
    // needed.
    std::size_t wanted = capacity_ ? capacity_ : 16;
    while (wanted < needed) wanted = wanted > kLargest / 2 ? needed : wanted * 2;
    block_ = static_cast<char*>(ResizeBlock(block_, wanted));
    capacity_ = wanted;
}

void TextBuilder::Append(std::string_view bytes) {
    // The >= keeps one byte spare for Finish's zero. With capacity 6 and size 3, appending 3 bytes
    // grows the block.
    if (size_ + bytes.size() >= capacity_) Grow(bytes.size());
    if (!bytes.empty()) std::memcpy(block_ + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
}

Text TextBuilder::Finish() {
    // The builder keeps any block it has, and its destructor frees it.
    if (size_ == 0) return Text();
    block_[size_] = '\0';
    Text done(block_, size_);
    // The block now belongs to the Text, so the builder forgets it and its destructor frees
    // nothing.
    block_ = nullptr;
    size_ = capacity_ = 0;
    return done;
}

Bytes::Bytes(std::string_view bytes) {
    if (bytes.empty()) return;
    block_ = static_cast<unsigned char*>(AllocateBlock(bytes.size()));
    std::memcpy(block_, bytes.data(), bytes.size());
    count_ = static_cast<std::int64_t>(bytes.size());
}

Bytes::Bytes(Bytes&& other) noexcept : block_(other.block_), count_(other.count_) {
    other.block_ = nullptr;
    other.count_ = 0;
}

// Taking the argument by value serves both copy and move. The old block leaves with `other` and is
// freed by its destructor.
Bytes& Bytes::operator=(Bytes other) noexcept {
    std::swap(block_, other.block_);
    std::swap(count_, other.count_);
    return *this;
}

Bytes::~Bytes() { ReleaseBlock(block_); }

int CompareText(const Text& a, const Text& b) {
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    const int c = common ? std::memcmp(a.data(), b.data(), common) : 0;
    // memcmp compares as unsigned char, and its sign is normalised to -1 or +1.
    if (c != 0) return c < 0 ? -1 : 1;
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

std::size_t TextLength(const Text& text) { return text.size(); }

Text JoinTexts(std::initializer_list<std::string_view> parts) {
    std::size_t total = 0;
    for (std::string_view part : parts) total += part.size();
    TextBuilder joined(total);
    for (std::string_view part : parts) joined.Append(part);
    return joined.Finish();
}

Text CharFromCode(int code) {
    // Only the low 8 bits count. For example, 0x141 gives "A", while 0 or 256 gives the empty
    // text, because FromBytes stops at the zero.
    const char byte = static_cast<char>(static_cast<unsigned>(code) & 0xFFu);
    return Text::FromBytes(std::string_view(&byte, 1));
}

Text IntToText(std::int32_t value) {
    char digits[12];
    char* end = digits + sizeof digits;
    char* p = end;
    // Work in unsigned so that the lowest value has a magnitude too.
    std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    // The do-while loop makes 0 give "0". The 12 bytes hold the sign and up to 10 digits.
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (value < 0) *--p = '-';
    return Text::FromBytes(std::string_view(p, static_cast<std::size_t>(end - p)));
}

Bytes TextToBytes(const Text& text) { return Bytes(text.view()); }
