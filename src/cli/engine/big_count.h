#pragma once
// Whole numbers of any size, for counting passwords exactly: as many as the
// rules allow can pass 2^64 many times over. Only what counting and drawing
// need: sums, products with a small factor, comparison, subtraction, and
// log2 for the entropy.

#include <cstdint>
#include <string>
#include <vector>

class BigCount {
public:
    BigCount() = default;
    explicit BigCount(std::uint64_t value);

    bool IsZero() const { return limbs_.empty(); }
    BigCount& operator+=(const BigCount& other);
    BigCount& operator-=(const BigCount& other);  // other must not be larger
    BigCount Times(std::uint32_t factor) const;
    friend bool operator<(const BigCount& a, const BigCount& b) { return Compare(a, b) < 0; }
    friend bool operator==(const BigCount& a, const BigCount& b) { return a.limbs_ == b.limbs_; }
    friend bool operator!=(const BigCount& a, const BigCount& b) { return !(a == b); }

    std::size_t Bits() const;  // 0 for 0
    double Log2() const;       // of a value above 0
    // The value's low 64 bits, and whether there are no others.
    std::uint64_t Low64() const;
    bool FitsIn64() const { return limbs_.size() <= 2; }

    // A number below `bound` (above 0), each as likely, from random words
    // that `next` gives: drawn with as many bits as the bound has, again
    // while it is not below it.
    template <class Next>
    static BigCount Below(const BigCount& bound, Next next);

    // The decimal form.
    std::string Decimal() const;

private:
    static int Compare(const BigCount& a, const BigCount& b);
    void Trim();

    std::vector<std::uint32_t> limbs_;  // the lowest first; no zero at the top
};

template <class Next>
BigCount BigCount::Below(const BigCount& bound, Next next) {
    const std::size_t bits = bound.Bits();
    BigCount drawn;
    for (;;) {
        drawn.limbs_.assign((bits + 31) / 32, 0);
        for (std::uint32_t& limb : drawn.limbs_) limb = static_cast<std::uint32_t>(next());
        if (bits % 32) drawn.limbs_.back() &= (std::uint32_t{1} << (bits % 32)) - 1;
        drawn.Trim();
        if (drawn < bound) return drawn;
    }
}
