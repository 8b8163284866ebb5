#include "cli/engine/password_stream.h"

#include <sodium.h>

#include <cstring>
#include <string>

PasswordKey PasswordKeyFromSeed(std::uint64_t seed) {
    // Told apart from any other use of the same number by its context.
    const std::string input = "account-generator-cli --password-seed " + std::to_string(seed);
    PasswordKey key{};
    crypto_generichash(key.data(), key.size(), reinterpret_cast<const unsigned char*>(input.data()), input.size(),
                       nullptr, 0);
    return key;
}

PasswordStream::PasswordStream(const PasswordKey& key, std::uint64_t place) : key_(key) {
    for (int i = 0; i < 8; ++i) nonce_[i] = static_cast<unsigned char>(place >> (8 * i));
}

void PasswordStream::Refill() {
    static const unsigned char kZeros[64] = {};
    unsigned char block[64];
    crypto_stream_chacha20_xor_ic(block, kZeros, sizeof block, nonce_, block_++, key_.data());
    for (unsigned i = 0; i < 16; ++i) {
        words_[i] = static_cast<std::uint32_t>(block[4 * i]) | static_cast<std::uint32_t>(block[4 * i + 1]) << 8 |
                    static_cast<std::uint32_t>(block[4 * i + 2]) << 16 |
                    static_cast<std::uint32_t>(block[4 * i + 3]) << 24;
    }
    at_ = 0;
}

std::uint32_t PasswordStream::Next() {
    if (at_ == 16) Refill();
    return words_[at_++];
}
