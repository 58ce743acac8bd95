// Masking of password values.
#include "suite/log/SecretMask.h"

#include <array>

namespace suite::log {
namespace {

constexpr std::array<std::string_view, 5> kSecretNames = {"password", "passwd", "pwd", "密码", "口令"};

bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Length of the separator at `i` ("=", ":" or their full-width forms), 0 when there is none.
size_t SeparatorAt(std::string_view text, size_t i) {
    if (i < text.size() && (text[i] == '=' || text[i] == ':')) return 1;
    for (std::string_view wide : {std::string_view("："), std::string_view("＝")})
        if (text.substr(i, wide.size()) == wide) return wide.size();
    return 0;
}

bool EndsValue(char c) {
    return c == ';' || c == '&' || c == '\r' || c == '\n';
}

// Where a secret name ends at or after `from` in the lower-case text, or npos.
size_t NextSecretName(std::string_view lower, size_t from, size_t& nameEnd) {
    size_t best = std::string_view::npos;
    for (std::string_view name : kSecretNames) {
        size_t at = lower.find(name, from);
        if (at < best) best = at, nameEnd = at + name.size();
    }
    return best;
}

}  // namespace

std::string MaskSecrets(std::string_view text) {
    // ASCII letters fold without moving any byte, so positions in `lower` are positions in `text`.
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');

    std::string out;
    size_t copied = 0, nameEnd = 0;
    for (size_t at = NextSecretName(lower, 0, nameEnd); at != std::string_view::npos;
         at = NextSecretName(lower, nameEnd, nameEnd)) {
        // The rest of the name ("Password2", "LoginPwdText").
        size_t i = nameEnd;
        while (i < text.size() && IsNameChar(text[i])) ++i;
        while (i < text.size() && text[i] == ' ') ++i;
        size_t separator = SeparatorAt(text, i);
        if (separator == 0) continue;
        i += separator;
        while (i < text.size() && text[i] == ' ') ++i;
        size_t valueEnd = i;
        while (valueEnd < text.size() && !EndsValue(text[valueEnd])) ++valueEnd;
        if (valueEnd == i) continue;
        out.append(text.substr(copied, i - copied));
        out += "***";
        copied = nameEnd = valueEnd;
    }
    out.append(text.substr(copied));
    return out;
}

}  // namespace suite::log
