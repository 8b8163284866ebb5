/*
 * Turns a password into a crypt(3)-style hash string and checks a password against such a string.
 * Argon2id goes through libsodium's crypto_pwhash_str at its interactive limits. The other three
 * methods get a salt setting from crypt_gensalt_rn, fed 32 bytes from libsodium's randombytes_buf,
 * and are then hashed by crypt_rn in a work area kept per thread. Checking picks the library by
 * the "$argon2id$" prefix. libsodium is started once per process, before its first use.
 */
#include "cli/engine/password_hash.h"

#include <crypt.h>
#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// The prefix selects the method in crypt_gensalt_rn; the final empty return is reached only for a
// value outside the enum.
const char* PrefixOf(HashMethod method) {
    switch (method) {
    case HashMethod::Yescrypt: return "$y$";
    case HashMethod::Sha512crypt: return "$6$";
    case HashMethod::Bcrypt: return "$2b$";
    case HashMethod::Argon2id: return "$argon2id$";
    }
    return "";
}

// libxcrypt's work area: large, so one a thread, kept.
crypt_data& WorkArea() {
    // `new crypt_data()` value-initializes the struct, so each thread's work area starts zeroed.
    thread_local std::unique_ptr<crypt_data> data(new crypt_data());
    return *data;
}

bool StartSodium() {
    // A function-local static, so sodium_init runs once even across threads; a failure (below 0)
    // is remembered, and later calls do not retry it.
    static const bool started = sodium_init() >= 0;
    return started;
}

}  // namespace

std::optional<HashMethod> ParseHashMethod(std::string_view name) {
    if (name == "yescrypt") return HashMethod::Yescrypt;
    if (name == "sha512crypt") return HashMethod::Sha512crypt;
    if (name == "bcrypt") return HashMethod::Bcrypt;
    if (name == "argon2id") return HashMethod::Argon2id;
    return std::nullopt;
}

std::optional<std::string> HashPassword(HashMethod method, std::string_view password) {
    const std::string text(password);  // the libraries take it ended by a zero
    if (method == HashMethod::Argon2id) {
        char hash[crypto_pwhash_STRBYTES];
        // crypto_pwhash_str makes its own salt and writes a zero-ended string with the parameters
        // in it; a nonzero result is reported as ENOMEM.
        if (!StartSodium() || crypto_pwhash_str(hash, text.c_str(), text.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                                crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
            errno = ENOMEM;
            return std::nullopt;
        }
        return std::string(hash);
    }
    // The salt's randomness from the system's secure source, through
    // libsodium on every system (libxcrypt's own reads /dev/urandom, which
    // Windows lacks).
    if (!StartSodium()) {
        errno = EIO;
        return std::nullopt;
    }
    unsigned char random[32];
    randombytes_buf(random, sizeof random);
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    // A count of 0 asks libxcrypt for the method's default cost; on failure, errno is whatever
    // libxcrypt left.
    if (!crypt_gensalt_rn(PrefixOf(method), 0, reinterpret_cast<const char*>(random), sizeof random, setting,
                          sizeof setting)) {
        return std::nullopt;
    }
    crypt_data& data = WorkArea();
    const char* hash = crypt_rn(text.c_str(), setting, &data, sizeof data);
    // crypt_rn can report failure by a string beginning with '*' rather than null; errno is kept
    // if the library set it, otherwise EINVAL.
    if (!hash || hash[0] == '*') {
        if (!errno) errno = EINVAL;
        return std::nullopt;
    }
    return std::string(hash);
}

bool HashMatches(std::string_view hash, std::string_view password) {
    const std::string text(password), stored(hash);
    // rfind at position 0 tests only for the prefix.
    if (stored.rfind("$argon2id$", 0) == 0) {
        return StartSodium() && crypto_pwhash_str_verify(stored.c_str(), text.c_str(), text.size()) == 0;
    }
    crypt_data& data = WorkArea();
    const char* again = crypt_rn(text.c_str(), stored.c_str(), &data, sizeof data);
    // The stored hash serves as the setting, so rehashing reproduces it only for the same
    // password; rejecting '*' stops two failure strings from comparing equal.
    return again && again[0] != '*' && stored == again;
}
