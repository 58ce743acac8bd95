// Decoding and encoding of the pass-through login parameters.
#include "suite/ulm/ParamDecoder.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <memory>

#include "runtime/Conversion.h"
#include "runtime/Utf8.h"
#include "suite/ulm/Base64.h"
#include "win32/Registry.h"

namespace suite::ulm {
namespace {

// The source of every error raised here and the name under which Register installs the component.
constexpr const char* kProgId = "HvUlmMgr.ParamDecoder";
// This is bound into the GCM tag, so a text sealed with other associated data fails to verify even
// under the same key.
constexpr std::string_view kAssociatedData = "HvUlmMgr.ParamDecoder/2";
constexpr size_t kNonceBytes = 12;
constexpr size_t kTagBytes = 16;
constexpr size_t kKeyBytes = 32;
// A new secret is made from this many random bytes and stored as twice as many lowercase hex
// characters.
constexpr size_t kSecretBytes = 32;

// The message names only the reason, never the parameter text.
[[noreturn]] void Malformed(std::string_view why) {
    throw vb::Error(kMalformed, kProgId, "The login parameters are malformed: " + std::string(why) + ".");
}

// The list as the console reads it: UTF-8 text of items "key=value", each ended by ";" (the last ";" may be
// missing on the way in and is added on the way out).
std::string CheckedList(std::string_view list) {
    // Code points in the surrogate range count as not UTF-8. Every code point below 0x20 and DEL
    // is refused, tab and newline included.
    for (char32_t c : vb::utf8::Decode(list)) {
        if (c >= 0xD800 && c <= 0xDFFF) Malformed("they are not UTF-8 text");
        if (c < 0x20 || c == 0x7F) Malformed("they hold a control character");
    }
    std::string out(list);
    // The empty check comes before ';' is appended. Once the final ';' is there, every item ends
    // at a ';', so find below never returns npos.
    if (out.empty()) Malformed("they hold no items");
    if (out.back() != ';') out += ';';
    // For example, "a=1;b=2" becomes "a=1;b=2;" with items "a=1" and "b=2". ";;" or a leading ";"
    // gives an empty item, and "x" or "=x" has no name. "k=a=b" passes, because a value may hold
    // "=".
    for (size_t begin = 0; begin < out.size();) {
        size_t end = out.find(';', begin);
        std::string_view item = std::string_view(out).substr(begin, end - begin);
        if (item.empty()) Malformed("they hold an empty item");
        if (item.find('=') == std::string_view::npos || item.front() == '=') Malformed("an item has no name");
        begin = end + 1;
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string PercentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must lie inside the text, and hi is checked before text[i + 2] is read. So
        // "%4" at the end and "%G1" are both malformed.
        int hi = i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
        int lo = hi >= 0 ? HexDigit(text[i + 2]) : -1;
        if (lo < 0) Malformed("a \"%\" is not followed by two hex digits");
        // "%3B" decodes to ';', which then acts as an item separator when CheckedList splits the
        // result.
        out += static_cast<char>(hi << 4 | lo);
        i += 2;
    }
    return out;
}

std::string PercentEncode(std::string_view list) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (char c : list) {
        // Only these five characters are escaped; other bytes, non-ASCII UTF-8 included, pass
        // through. The list's own separators become "%3B", so the output holds no ';'.
        if (c == '%' || c == ';' || c == '"' || c == ' ' || c == '=') {
            out += '%';
            out += kDigits[static_cast<unsigned char>(c) >> 4];
            out += kDigits[c & 0x0f];
        } else {
            out += c;
        }
    }
    return out;
}

// --- Sealed texts ----------------------------------------------------------------------------------------

// The AES key, wiped when it goes.
struct Key {
    // Copying is deleted, so the key bytes live in one place and are cleansed when that Key goes.
    std::array<unsigned char, kKeyBytes> bytes{};
    Key() = default;
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    ~Key() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

void DeriveKey(std::string_view secret, Key& key) {
    unsigned int size = 0;
    // The key is the SHA-256 of the secret text. The size check confirms that all 32 key bytes
    // were written.
    if (EVP_Digest(secret.data(), secret.size(), key.bytes.data(), &size, EVP_sha256(), nullptr) != 1 ||
        size != kKeyBytes)
        throw vb::Error(vb::ErrNum::InvalidProcedureCall, kProgId,
                        "The key for sealed login parameters failed");
}

// The installation's shared secret; when `create` is set and there is none, a new random one is stored.
bool LoadKey(bool create, Key& key) {
    auto& registry = win32::ProcessRegistry();
    // An empty stored value counts as no secret. With create set, it is replaced by a new one.
    if (auto secret = registry.GetValue(kKeyPath, kKeyValue); secret && !secret->empty()) {
        DeriveKey(*secret, key);
        OPENSSL_cleanse(secret->data(), secret->size());
        return true;
    }
    if (!create) return false;
    std::array<unsigned char, kSecretBytes> random{};
    if (RAND_bytes(random.data(), static_cast<int>(random.size())) != 1)
        throw vb::Error(vb::ErrNum::InvalidProcedureCall, kProgId, "No random bytes for a new key");
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string secret;
    // DeriveKey hashes this hex text, not the raw random bytes, so every product sharing the
    // secret must hash the same text.
    for (unsigned char b : random) {
        secret += kDigits[b >> 4];
        secret += kDigits[b & 0x0f];
    }
    OPENSSL_cleanse(random.data(), random.size());
    // The secret is stored before the key is derived, so a later Open on this installation finds
    // the same secret.
    registry.SetValue(kKeyPath, kKeyValue, secret);
    DeriveKey(secret, key);
    OPENSSL_cleanse(secret.data(), secret.size());
    return true;
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext NewContext() {
    // The unique_ptr frees the context on every path, including the throws below.
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx) throw vb::Error(vb::ErrNum::OutOfMemory, kProgId);
    return ctx;
}

const unsigned char* Bytes(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

std::string Seal(std::string_view plain) {
    Key key;
    LoadKey(true, key);
    // The layout is nonce, ciphertext, tag, and the GCM ciphertext is as long as the plaintext. A
    // 20-byte list gives 12 + 20 + 16 = 48 bytes, or 64 Base64 characters.
    std::string out(kNonceBytes + plain.size() + kTagBytes, '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    auto* cipher = nonce + kNonceBytes;
    int len = 0, tail = 0;
    auto ctx = NewContext();
    // A fresh random nonce is drawn for each seal. The associated data goes in with a null output
    // before the plaintext, and the tag is read after Final into the last 16 bytes. Any failing
    // step throws.
    if (RAND_bytes(nonce, static_cast<int>(kNonceBytes)) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.bytes.data(), nonce) != 1 ||
        EVP_EncryptUpdate(ctx.get(), nullptr, &len, Bytes(kAssociatedData),
                          static_cast<int>(kAssociatedData.size())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), cipher, &len, Bytes(plain), static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), cipher + len, &tail) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagBytes),
                            cipher + plain.size()) != 1)
        throw vb::Error(vb::ErrNum::InvalidProcedureCall, kProgId, "Sealing the login parameters failed");
    return out;
}

std::string Open(std::string_view sealed) {
    // The minimum is 28 bytes: a nonce and a tag around an empty ciphertext.
    if (sealed.size() < kNonceBytes + kTagBytes) Malformed("they are too short to be sealed");
    Key key;
    // Open never creates a secret, so decoding without one gives kNoKey rather than a new key that
    // could not verify anything.
    if (!LoadKey(false, key))
        throw vb::Error(kNoKey, kProgId,
                        std::string("No shared key for sealed login parameters: the registry value ") +
                            kKeyValue + " under " + kKeyPath + " is missing.");
    auto nonce = Bytes(sealed);
    std::string_view cipher = sealed.substr(kNonceBytes, sealed.size() - kNonceBytes - kTagBytes);
    // The tag is copied into a mutable string because EVP_CIPHER_CTX_ctrl takes a non-const
    // pointer.
    std::string tag(sealed.substr(sealed.size() - kTagBytes));
    std::string plain(cipher.size(), '\0');
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    int len = 0, tail = 0;
    auto ctx = NewContext();
    // The tag must be set before DecryptFinal, where GCM verification happens. Until that returns
    // 1, plain holds unverified bytes.
    bool ok =
        EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.bytes.data(), nonce) == 1 &&
        EVP_DecryptUpdate(ctx.get(), nullptr, &len, Bytes(kAssociatedData),
                          static_cast<int>(kAssociatedData.size())) == 1 &&
        EVP_DecryptUpdate(ctx.get(), out, &len, Bytes(cipher), static_cast<int>(cipher.size())) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagBytes), tag.data()) == 1 &&
        EVP_DecryptFinal_ex(ctx.get(), out + len, &tail) == 1;
    if (!ok) {
        // The unverified plaintext is wiped before the error leaves.
        OPENSSL_cleanse(plain.data(), plain.size());
        throw vb::Error(
            kNotVerified, kProgId,
            "The login parameters could not be verified: they were sealed with another key or altered.");
    }
    return plain;
}

std::string Unbase64(std::string_view text) {
    auto bytes = Base64Decode(text);
    if (!bytes) Malformed("they are not Base64");
    return std::move(*bytes);
}

// Without "=" a parameter text can never hold "AlgID=" or "ULMParams=", which the console looks for anywhere
// on its command line.
std::string Unpadded(std::string text) {
    // Only trailing '=' are removed, for example "YWI=" becomes "YWI", which Base64Decode reads as
    // a 3-character group. On an all-'=' text, npos + 1 wraps to 0 and everything is erased.
    text.erase(text.find_last_not_of('=') + 1);
    return text;
}

[[noreturn]] void UnknownAlgorithm(int32_t algorithm) {
    throw vb::Error(kUnknownAlgorithm, kProgId,
                    "Unknown algorithm " + std::to_string(algorithm) +
                        " for login parameters (0 plain, 1 Base64, 2 sealed).");
}

std::string TextArg(const com::Args& a, size_t i) {
    // An absent argument raises WrongArgumentCount. Both members need both arguments, and either
    // one missing gives the same error.
    if (!a.given(i)) throw vb::Error(vb::ErrNum::WrongArgumentCount);
    return vb::CStr(a[i]);
}

int32_t AlgorithmArg(const com::Args& a) {
    if (!a.given(1)) throw vb::Error(vb::ErrNum::WrongArgumentCount);
    return vb::CLng(a[1]);
}

}  // namespace

std::string DecodeParams(std::string_view paramText, int32_t algorithm) {
    // The length is checked on the text as given, before any decoding.
    if (paramText.size() > kMaxParamText) Malformed("they are too long");
    switch (algorithm) {
        case kPlain:
            // Every algorithm ends in CheckedList, so the result always ends in ';' and its items
            // pass the same checks.
            return CheckedList(PercentDecode(paramText));
        case kBase64:
            return CheckedList(Unbase64(paramText));
        case kSealed:
            // Base64 is undone first. The list checks run only on a text whose tag has verified.
            return CheckedList(Open(Unbase64(paramText)));
        default:
            // UnknownAlgorithm never returns, so no branch falls off the end of the function.
            UnknownAlgorithm(algorithm);
    }
}

std::string EncodeParams(std::string_view list, int32_t algorithm) {
    // The list is checked before encoding, so a bad list is never sealed or written, and every
    // encoding starts from a list ending in ';'.
    std::string checked = CheckedList(list);
    switch (algorithm) {
        case kPlain:
            return PercentEncode(checked);
        case kBase64:
            return Unpadded(Base64Encode(checked));
        case kSealed:
            // Seal creates and stores the installation's secret when there is none yet.
            return Unpadded(Base64Encode(Seal(checked)));
        default:
            UnknownAlgorithm(algorithm);
    }
}

ParamDecoder::ParamDecoder() {
    Method("GetPlainParamList",
           [](com::Args& a) { return vb::Variant(DecodeParams(TextArg(a, 0), AlgorithmArg(a))); });
    Method("EncodeParamList",
           [](com::Args& a) { return vb::Variant(EncodeParams(TextArg(a, 0), AlgorithmArg(a))); });
}

void Register(com::Registry& registry) {
    registry.Register<ParamDecoder>(kProgId);
}

}  // namespace suite::ulm
