#pragma once
// The random words behind the password of one account, from ChaCha20
// (libsodium's) under the list's password key: first the block of the key's
// stream at the account's place in the list, which is nearly always enough;
// then, should the draw need more, the stream of a second key derived from
// the first, with the place as its nonce. So the password at a place is the
// same whichever thread, part (--shard) or offset makes it, and nobody can
// make it again without the key. The key comes from the system's secure source, or, for
// reproducible test fixtures, from --password-seed through BLAKE2b; never
// from the accounts' seed.

#include <array>
#include <cstddef>
#include <cstdint>

#include "cli/engine/password_maker.h"

using PasswordKey = std::array<unsigned char, 32>;

// The key that --password-seed N stands for.
PasswordKey PasswordKeyFromSeed(std::uint64_t seed);

// The second key, for the words past the first block.
PasswordKey OverflowKey(const PasswordKey& key);

// The first blocks of `count` places from `first` on, 64 bytes each, in one
// go: what PasswordStream would make for each, made faster together.
void FirstPasswordBlocks(const PasswordKey& key, std::uint64_t first, std::size_t count, unsigned char* out);

class PasswordStream final : public RandomWords {
public:
    // `firstBlock`: the place's first block, made already (FirstPasswordBlocks);
    // null to make it here.
    PasswordStream(const PasswordKey& key, const PasswordKey& overflow, std::uint64_t place,
                   const unsigned char* firstBlock = nullptr);
    std::uint32_t Next() override {
        if (at_ == 16) Refill();
        return words_[at_++];
    }

private:
    void Refill();

    const PasswordKey& key_;
    const PasswordKey& overflow_;
    std::uint64_t place_;
    const unsigned char* firstBlock_;
    std::uint64_t block_ = 0;  // of the second key's stream, once the first block is used
    bool first_ = true;
    std::uint32_t words_[16];
    unsigned at_ = 16;
};
