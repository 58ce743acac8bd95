// Salted password hashes as the account sets keep them: never the password itself.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace catalog {

// A stored hash, in one of two forms:
//  * Argon2id (what is written now): `hash` holds the whole encoded hash ("$argon2id$v=19$m=...,t=...,p=1$
//    salt$hash", the salt and the cost inside it); `salt` is empty and `iterations` 0.
//  * PBKDF2-HMAC-SHA256 (sets written before): `salt` and `hash` in hex, `iterations` the rounds. Still
//    accepted, and replaced by an Argon2id hash at the user's next good login (NeedsRehash).
struct PasswordHash {
    std::string salt;
    int iterations = 0;
    std::string hash;
};

// Argon2id's cost: passes over memory and the memory itself. A memory-hard hash costs an attacker with
// many processors as much as it costs us, at a fraction of PBKDF2's time at log-in.
struct PasswordCost {
    unsigned long long passes;
    std::size_t memoryBytes;
};
inline constexpr PasswordCost kPasswordCost{2, std::size_t{19} * 1024 * 1024};

// A fresh random salt each time, so two users with the same password get different hashes.
PasswordHash HashPassword(std::string_view password, PasswordCost cost = kPasswordCost);

// The earlier form, for reading and testing sets that still hold it.
PasswordHash HashPasswordPbkdf2(std::string_view password, int iterations);

// Constant-time comparison in both forms; a malformed stored hash never verifies.
bool VerifyPassword(std::string_view password, const PasswordHash& stored);

// True when a verified hash should be replaced by one made with HashPassword now: the earlier form, or an
// Argon2id hash of a lower cost than kPasswordCost.
bool NeedsRehash(const PasswordHash& stored);

}  // namespace catalog
