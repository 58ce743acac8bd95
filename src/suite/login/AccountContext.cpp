// Reading the pass-through account context and undoing its password scramble.
#include "suite/login/AccountContext.h"

#include <cstdint>
#include <vector>

#include "runtime/Strings.h"
#include "suite/common/Session.h"
#include "win32/CodePage.h"
#include "win32/Registry.h"
#include "win32/System.h"

namespace suite::login {
namespace {

// Gives the value of one hex digit in either case, or -1 for any other character, which makes Hex
// reject the whole text.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Reads all the digits as one unsigned number: "4A" gives 74. Any non-hex digit gives nothing, and
// an empty text gives 0.
std::optional<uint32_t> Hex(std::string_view digits) {
    uint32_t value = 0;
    for (char c : digits) {
        int d = HexDigit(c);
        if (d < 0) return std::nullopt;
        value = value * 16 + static_cast<uint32_t>(d);
    }
    return value;
}

// Code pages whose characters may take two bytes, a lead byte from 0x81 up.
bool IsDoubleByte(uint32_t codePage) {
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

// One step undone: the codes in their scrambled order, back to the text.
std::optional<std::string> UnscrambleStep(std::string_view hex) {
    std::vector<uint32_t> codes;
    if (hex.size() == 1) {
        // A one-character text is written without its leading zero.
        auto code = Hex(hex);
        if (!code) return std::nullopt;
        codes.push_back(*code);
    } else {
        const bool dbcs = IsDoubleByte(win32::GetACP());
        // With a double-byte code page, a lead pair from 0x81 up takes four digits as one code, so
        // "B0A1" is 0xB0A1. Otherwise each pair is one code. An odd trailing digit, or a
        // four-digit code cut short, rejects the text.
        for (size_t i = 0; i < hex.size();) {
            if (i + 2 > hex.size()) return std::nullopt;
            auto lead = Hex(hex.substr(i, 2));
            if (!lead) return std::nullopt;
            size_t width = dbcs && *lead >= 0x81 ? 4 : 2;
            if (i + width > hex.size()) return std::nullopt;
            codes.push_back(*Hex(hex.substr(i, width)));
            i += width;
        }
    }
    // Scrambled order: last, first, second to last, second, ... (the middle one last).
    const size_t n = codes.size();
    std::vector<uint32_t> text(n);
    // Even positions fill from the end and odd ones from the start. For five codes, k = 0..4 land
    // at 4, 0, 3, 1, 2, so the scrambled e,a,d,b,c gives back a,b,c,d,e.
    for (size_t k = 0; k < n; ++k) text[k % 2 == 0 ? n - 1 - k / 2 : k / 2] = codes[k];
    std::string bytes;
    for (uint32_t code : text) {
        // A code above 0xFF is written as its high byte and then its low byte, which are the two
        // bytes of a double-byte character.
        if (code > 0xFF) bytes += static_cast<char>(code >> 8);
        bytes += static_cast<char>(code & 0xFF);
    }
    return win32::FromAnsi(bytes);
}

std::string ContextKey(int accountSetId) {
    return AccountContextKey(common::StationName(), accountSetId);
}

}  // namespace

std::string AccountContextKey(std::string_view station, int accountSetId) {
    std::string key = "HKEY_CURRENT_USER\\SoftWare\\HalVex\\HVReg";
    // Without a station the key has no trailing backslash; with one, it ends in a backslash.
    if (station.empty()) return key + "\\" + std::to_string(accountSetId);
    return key + "\\" + std::string(station) + "\\" + std::to_string(accountSetId) + "\\";
}

std::optional<AccountContext> ReadAccountContext(int accountSetId) {
    auto& registry = win32::ProcessRegistry();
    const std::string key = ContextKey(accountSetId);
    auto user = registry.GetValue(key, "UserName");
    // A missing or blank user name means there is no context. A missing password value is read as
    // empty, which unscrambles to an empty password rather than a rejection.
    if (!user || vb::Trim(*user).empty()) return std::nullopt;
    AccountContext context;
    context.userName = *user;
    context.accountName = registry.GetValue(key, "cAcctName").value_or("");
    auto password = UnscramblePassword(registry.GetValue(key, "Password").value_or(""));
    if (!password) return std::nullopt;
    context.password = std::move(*password);
    return context;
}

void ForgetPassword(int accountSetId) {
    win32::ProcessRegistry().DeleteValue(ContextKey(accountSetId), "Password");
}

std::optional<std::string> UnscramblePassword(std::string_view scrambled) {
    if (scrambled.empty()) return std::string();
    // The first step yields hex digits again, and the second step turns those into the password. A
    // first step that yields an empty text rejects the whole scramble.
    auto once = UnscrambleStep(scrambled);
    if (!once || once->empty()) return std::nullopt;
    return UnscrambleStep(*once);
}

}  // namespace suite::login
