// Salted password hashes (PBKDF2-HMAC-SHA256) as the account sets keep them: never the password itself.
#pragma once

#include <string>
#include <string_view>

namespace catalog {

struct PasswordHash {
    std::string salt;  // hex
    int iterations = 0;
    std::string hash;  // hex
};

inline constexpr int kPasswordIterations = 600000;

// A fresh random salt each time, so two users with the same password get different hashes.
PasswordHash HashPassword(std::string_view password, int iterations = kPasswordIterations);

// Constant-time comparison; a malformed stored hash never verifies.
bool VerifyPassword(std::string_view password, const PasswordHash& stored);

}  // namespace catalog
