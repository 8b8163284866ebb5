#pragma once
// The random words behind the password of one account: the ChaCha20 stream
// (libsodium's) under the list's password key, with the account's place in
// the list as its nonce. So the password at a place is the same whichever
// thread, part (--shard) or offset makes it, and nobody can make it again
// without the key. The key comes from the system's secure source, or, for
// reproducible test fixtures, from --password-seed through BLAKE2b; never
// from the accounts' seed.

#include <array>
#include <cstdint>

#include "cli/engine/password_maker.h"

using PasswordKey = std::array<unsigned char, 32>;

// The key that --password-seed N stands for.
PasswordKey PasswordKeyFromSeed(std::uint64_t seed);

class PasswordStream final : public RandomWords {
public:
    PasswordStream(const PasswordKey& key, std::uint64_t place);
    std::uint32_t Next() override;

private:
    void Refill();

    const PasswordKey& key_;
    unsigned char nonce_[8];
    std::uint64_t block_ = 0;
    std::uint32_t words_[16];
    unsigned at_ = 16;
};
