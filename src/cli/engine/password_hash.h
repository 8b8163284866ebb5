#pragma once
// The hash of a password, for an administrator's bulk import: the crypt(3)
// form that Linux and most sites' user tables take, each with a fresh salt.
// yescrypt (Debian's default), sha512crypt and bcrypt come from libxcrypt,
// argon2id from libsodium; none is written here.

#include <optional>
#include <string>
#include <string_view>

enum class HashMethod { Yescrypt, Sha512crypt, Bcrypt, Argon2id };

// yescrypt, sha512crypt, bcrypt or argon2id.
std::optional<HashMethod> ParseHashMethod(std::string_view name);

// The hash of `password` with a fresh salt from the system's secure source,
// each method at its library's default cost; or, where the library fails (a
// lack of memory), nothing and errno.
std::optional<std::string> HashPassword(HashMethod method, std::string_view password);

// Whether `hash` (any of the forms above) is the hash of `password`.
bool HashMatches(std::string_view hash, std::string_view password);
