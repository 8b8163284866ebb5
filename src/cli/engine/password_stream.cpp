/*
 * Derives ChaCha20 keystream words for passwords from a numeric seed. A seed becomes a key by
 * hashing a context string with crypto_generichash (BLAKE2b), and a second overflow key is the
 * same hash of a fixed context, keyed by the first key. FirstPasswordBlocks produces, in bulk, the
 * keystream block at counter `first + i` under the main key with a zero nonce. A PasswordStream
 * for one place takes that first block, either handed in or computed alike, and any further blocks
 * from the overflow key, with the place as nonce and its own counter.
 */
#include "cli/engine/password_stream.h"

#include <sodium.h>

#include <cstring>
#include <string>

namespace {

// libsodium picks its fastest code for this processor when it starts.
void StartSodium() {
    static const bool started = sodium_init() >= 0;
    (void)started;
}

}  // namespace

PasswordKey PasswordKeyFromSeed(std::uint64_t seed) {
    StartSodium();
    // Told apart from any other use of the same number by its context.
    const std::string input = "account-generator-cli --password-seed " + std::to_string(seed);
    PasswordKey key{};
    // Unkeyed: the context string alone, with the seed in it, fixes the key.
    crypto_generichash(key.data(), key.size(), reinterpret_cast<const unsigned char*>(input.data()), input.size(),
                       nullptr, 0);
    return key;
}

PasswordKey OverflowKey(const PasswordKey& key) {
    StartSodium();
    static const char kContext[] = "account-generator-cli password overflow";
    PasswordKey overflow{};
    // Keying the hash with the main key makes each seed's overflow key differ.
    crypto_generichash(overflow.data(), overflow.size(), reinterpret_cast<const unsigned char*>(kContext),
                       sizeof kContext - 1, key.data(), key.size());
    return overflow;
}

void FirstPasswordBlocks(const PasswordKey& key, std::uint64_t first, std::size_t count, unsigned char* out) {
    const unsigned char nonce[8] = {};
    // XOR over zeros yields the bare keystream; 64-byte block i of out is the keystream block at
    // counter first + i.
    std::memset(out, 0, count * 64);
    crypto_stream_chacha20_xor_ic(out, out, count * 64, nonce, first, key.data());
}

PasswordStream::PasswordStream(const PasswordKey& key, const PasswordKey& overflow, std::uint64_t place,
                               const unsigned char* firstBlock)
    : key_(key), overflow_(overflow), place_(place), firstBlock_(firstBlock) {}

void PasswordStream::Refill() {
    static const unsigned char kZeros[64] = {};
    unsigned char block[64];
    unsigned char nonce[8] = {};
    if (first_ && firstBlock_) {
        std::memcpy(block, firstBlock_, sizeof block);
        first_ = false;
    } else if (first_) {
        // The same block FirstPasswordBlocks gives for this place, so both paths produce the same
        // words.
        crypto_stream_chacha20_xor_ic(block, kZeros, sizeof block, nonce, place_, key_.data());
        first_ = false;
    } else {
        // The place as a little-endian nonce under the overflow key gives each place its own
        // stream, apart from the main-key blocks; block_ advances with each refill.
        for (int i = 0; i < 8; ++i) nonce[i] = static_cast<unsigned char>(place_ >> (8 * i));
        crypto_stream_chacha20_xor_ic(block, kZeros, sizeof block, nonce, block_++, overflow_.data());
    }
    for (unsigned i = 0; i < 16; ++i) {
        // The 64 bytes become 16 words read little-endian, and reading restarts at word 0.
        words_[i] = static_cast<std::uint32_t>(block[4 * i]) | static_cast<std::uint32_t>(block[4 * i + 1]) << 8 |
                    static_cast<std::uint32_t>(block[4 * i + 2]) << 16 |
                    static_cast<std::uint32_t>(block[4 * i + 3]) << 24;
    }
    at_ = 0;
}
