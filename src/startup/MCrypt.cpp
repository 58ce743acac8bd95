// The password scrambler shared with the suite's components.
#include "startup/MCrypt.h"

#include <cstdio>
#include <exception>
#include <vector>

#include "runtime/Error.h"
#include "suite/common/MessageService.h"
#include "win32/CodePage.h"

namespace MCrypt {
namespace {

std::string HexDigits(uint16_t code, bool padBelow16) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, padBelow16 ? "%02X" : "%X", static_cast<unsigned>(code));
    return buffer;
}

// One pass: the characters in the order n, 1, n-1, 2, ... (the middle one last), each as its code's digits.
std::string Scramble(std::string_view text) {
    std::vector<uint16_t> codes = win32::AnsiCodes(text);
    bool single = codes.size() == 1;
    std::string out;
    size_t lo = 0;
    size_t hi = codes.size();
    while (lo < hi) {
        out += HexDigits(codes[--hi], !single);
        if (lo < hi) out += HexDigits(codes[lo++], !single);
    }
    return out;
}

}  // namespace

std::string EncryptString(std::string_view text) {
    if (text.empty()) return "";
    try {
        return Scramble(Scramble(text));
    } catch (const vb::Error& e) {
        common::MessageService::Instance()->ReportError(e, {});
    } catch (const std::exception& e) {
        common::MessageService::Instance()->ReportError(
            vb::Error(vb::ErrNum::ObjectError, "MCrypt", e.what()), {});
    }
    return "";
}

}  // namespace MCrypt
