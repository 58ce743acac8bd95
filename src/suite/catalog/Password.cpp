// Password hashing: Argon2id through libsodium, and OpenSSL's PBKDF2 for hashes of earlier sets.
#include "suite/catalog/Password.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sodium.h>

#include <optional>
#include <stdexcept>
#include <vector>

namespace catalog {
namespace {

// Hashes new passwords as Argon2id through libsodium and still derives and checks the
// PBKDF2-HMAC-SHA256 form of earlier sets. An Argon2id string carries its own salt and cost, so
// HashPassword returns it whole with an empty salt and zero iterations. The PBKDF2 form stores a
// random 16-byte salt and a 32-byte derived key as lowercase hex. VerifyPassword picks the form by
// the "$argon2id$" prefix. NeedsRehash asks for any other form, or a lower Argon2id cost, to be
// replaced.
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;

// Each byte becomes two lowercase digits, high nibble first: 0xA3 gives "a3".
std::string ToHex(const std::vector<unsigned char>& bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        hex += digits[b >> 4];
        hex += digits[b & 0x0f];
    }
    return hex;
}

// Either case is accepted. An odd length or any non-hex character gives nullopt, which
// VerifyPassword treats as a hash that never matches.
std::optional<std::vector<unsigned char>> FromHex(std::string_view hex) {
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    if (hex.size() % 2 != 0) return std::nullopt;
    std::vector<unsigned char> bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes.push_back(static_cast<unsigned char>(hi << 4 | lo));
    }
    return bytes;
}

// The output is always kHashBytes long. OpenSSL takes int lengths, so the sizes are cast.
std::vector<unsigned char> Derive(std::string_view password, const std::vector<unsigned char>& salt,
                                  int iterations) {
    std::vector<unsigned char> out(kHashBytes);
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(),
                          static_cast<int>(out.size()), out.data()) != 1)
        throw std::runtime_error("password hashing failed");
    return out;
}

constexpr std::string_view kArgon2idPrefix = "$argon2id$";

void InitSodium() {
    // The static local runs sodium_init once per process and keeps its result, so a failed start
    // makes every later call throw.
    static const int ready = sodium_init();
    if (ready < 0) throw std::runtime_error("the password library cannot start");
}

// A hash shorter than the prefix compares unequal, so an empty hash goes down the PBKDF2 path.
bool IsArgon2id(const PasswordHash& stored) {
    return stored.hash.compare(0, kArgon2idPrefix.size(), kArgon2idPrefix) == 0;
}

}  // namespace

PasswordHash HashPassword(std::string_view password, PasswordCost cost) {
    InitSodium();
    // crypto_pwhash_STRBYTES is libsodium's largest encoded length. The result is NUL-terminated,
    // so it converts straight to std::string below.
    char encoded[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(encoded, password.data(), password.size(), cost.passes, cost.memoryBytes,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("password hashing failed (out of memory?)");
    return {"", 0, encoded};
}

PasswordHash HashPasswordPbkdf2(std::string_view password, int iterations) {
    if (iterations < 1) throw std::invalid_argument("password hash iterations must be positive");
    std::vector<unsigned char> salt(kSaltBytes);
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1)
        throw std::runtime_error("no random bytes for a password salt");
    return {ToHex(salt), iterations, ToHex(Derive(password, salt, iterations))};
}

bool VerifyPassword(std::string_view password, const PasswordHash& stored) {
    if (IsArgon2id(stored)) {
        InitSodium();
        // An Argon2id string that also carries a salt or an iteration count does not match the
        // stored form and is refused before verifying.
        if (!stored.salt.empty() || stored.iterations != 0) return false;
        return crypto_pwhash_str_verify(stored.hash.c_str(), password.data(), password.size()) == 0;
    }
    auto salt = FromHex(stored.salt);
    auto expected = FromHex(stored.hash);
    // These checks keep Derive from running with an empty salt or a non-positive round count, and
    // keep the comparison below at exactly kHashBytes.
    if (!salt || salt->empty() || !expected || expected->size() != kHashBytes || stored.iterations < 1)
        return false;
    auto actual = Derive(password, *salt, stored.iterations);
    return CRYPTO_memcmp(actual.data(), expected->data(), kHashBytes) == 0;
}

bool NeedsRehash(const PasswordHash& stored) {
    if (!IsArgon2id(stored)) return true;
    InitSodium();
    // libsodium returns 1 for other parameters and -1 for a string it cannot parse. Both are
    // nonzero, so both ask for a rehash.
    return crypto_pwhash_str_needs_rehash(stored.hash.c_str(), kPasswordCost.passes, kPasswordCost.memoryBytes) !=
           0;
}

}  // namespace catalog
