// Code-page conversions with iconv.
#include "win32/CodePage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

#include "runtime/Error.h"
#include "win32/System.h"

namespace win32 {
namespace {

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

// Bytes of the UTF-8 character starting with lead (1 for a byte that cannot start one).
size_t Utf8Length(unsigned char lead) {
    // Lead bytes give the sequence length, so 0xE2 gives 3. Continuation bytes, 0xC0, 0xC1 and
    // 0xF5 and above give 1, so a bad byte is skipped one at a time.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 1;
}

iconv_t OpenIconv(uint32_t to, uint32_t from) {
    return ::iconv_open(CodePageName(to).c_str(), CodePageName(from).c_str());
}
// iconv_open returns this value on failure.
const iconv_t kNoIconv = reinterpret_cast<iconv_t>(-1);
constexpr uint32_t kUtf8 = 65001;

// One conversion direction between the code page and UTF-8; closes its descriptor with itself.
class Converter {
public:
    Converter(uint32_t to, uint32_t from) : cd_(OpenIconv(to, from)) {
        // The error names the page that is not UTF-8, so a failed Converter(1252, kUtf8) reports
        // 1252.
        if (cd_ == kNoIconv)
            vb::Raise(vb::ErrNum::InvalidProcedureCall, "CodePage",
                      "Code page " + std::to_string(to == kUtf8 ? from : to) + " is not supported");
    }
    ~Converter() { ::iconv_close(cd_); }
    // Copying is deleted so each descriptor is closed exactly once, by the destructor.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts all of in; at a sequence that cannot be converted, appends replacement and skips the bytes
    // skip() names for that position.
    template <class Skip>
    std::string Convert(std::string_view in, std::string_view replacement, Skip skip) {
        std::string out;
        char buffer[256];
        auto* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        while (srcLeft > 0) {
            char* dst = buffer;
            size_t dstLeft = sizeof buffer;
            const size_t r = ::iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out.append(buffer, static_cast<size_t>(dst - buffer));
            // E2BIG only means the 256-byte buffer filled up. It is flushed above and conversion
            // goes on.
            if (r != static_cast<size_t>(-1) || errno == E2BIG) continue;
            // EILSEQ (no such character) or EINVAL (cut short at the end): replace and go on after it.
            const size_t n = std::min(skip(static_cast<unsigned char>(*src)), srcLeft);
            src += n;
            srcLeft -= n;
            out += replacement;
            ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        ::iconv(cd_, nullptr, nullptr, &dst, &dstLeft);
        out.append(buffer, static_cast<size_t>(dst - buffer));
        return out;
    }

private:
    iconv_t cd_;
};

}  // namespace

std::string CodePageName(uint32_t codePage) {
    switch (codePage) {
        case 65001:
            return "UTF-8";
        case 20127:
            return "ASCII";
        case 28591:
            return "ISO-8859-1";
        default:
            // Any other page is named by number, so 1252 gives "CP1252".
            return "CP" + std::to_string(codePage);
    }
}

bool IsCodePageSupported(uint32_t codePage) {
    // Probes only the direction from UTF-8 to the code page.
    const iconv_t cd = OpenIconv(codePage, kUtf8);
    if (cd == kNoIconv) return false;
    ::iconv_close(cd);
    return true;
}

std::string ToAnsi(std::string_view utf8) {
    return ToAnsi(utf8, GetACP());
}
std::string ToAnsi(std::string_view utf8, uint32_t codePage) {
    // Each unconvertible character becomes "?", and its whole UTF-8 sequence is skipped.
    return Converter(codePage, kUtf8).Convert(utf8, "?", Utf8Length);
}

std::string FromAnsi(std::string_view bytes) {
    return FromAnsi(bytes, GetACP());
}
std::string FromAnsi(std::string_view bytes, uint32_t codePage) {
    // Each byte that cannot be converted becomes one replacement character.
    return Converter(kUtf8, codePage).Convert(bytes, kReplacementUtf8, [](unsigned char) {
        return size_t{1};
    });
}

std::vector<uint16_t> AnsiCodes(std::string_view utf8) {
    return AnsiCodes(utf8, GetACP());
}
std::vector<uint16_t> AnsiCodes(std::string_view utf8, uint32_t codePage) {
    Converter encoder(codePage, kUtf8);
    std::vector<uint16_t> codes;
    for (size_t i = 0; i < utf8.size();) {
        const size_t n = std::min(Utf8Length(static_cast<unsigned char>(utf8[i])), utf8.size() - i);
        // Each character is converted on its own with the same descriptor, and Convert flushes its
        // state at the end of each call. One byte gives its value. Two bytes give lead << 8 |
        // trail, so 0x82 0xA0 gives 0x82A0. Anything longer gives '?'. A refused character also
        // comes back as '?'.
        const std::string bytes = encoder.Convert(utf8.substr(i, n), "?", Utf8Length);
        i += n;
        if (bytes.size() == 1)
            codes.push_back(static_cast<unsigned char>(bytes[0]));
        else if (bytes.size() == 2)
            codes.push_back(static_cast<uint16_t>((static_cast<unsigned char>(bytes[0]) << 8) |
                                                  static_cast<unsigned char>(bytes[1])));
        else
            codes.push_back('?');
    }
    return codes;
}

}  // namespace win32
