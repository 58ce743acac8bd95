// Decoding and encoding of UTF-8 that keeps stray bytes.
#include "runtime/Utf8.h"

namespace vb::utf8 {
namespace {

constexpr char32_t kStrayBase = 0xDC00;  // a stray byte b is kept as U+DC00 + b (b >= 0x80)

// Length in bytes of the valid sequence at s[i], or 0 when the byte there starts none.
size_t SequenceLength(std::string_view s, size_t i, char32_t* out) {
    // Returns 1 for an ASCII byte, 2 to 4 for a complete well-formed sequence, and 0 otherwise;
    // out is written only on success, and callers that need only the length pass nullptr.
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        if (out) *out = b0;
        return 1;
    }
    size_t len;
    char32_t c;
    // Leads C0 and C1 could only start overlong two-byte forms, and F5 to FF could only give
    // values past U+10FFFF, so they start no sequence; a lone continuation byte 80 to BF also
    // falls to the else branch.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2, c = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3, c = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4, c = b0 & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid, so only its lead byte becomes a stray
    // and decoding resumes at the next byte.
    if (i + len > s.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        c = (c << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values beyond U+10FFFF are not characters.
    if ((len == 3 && c < 0x800) || (len == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
        (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    if (out) *out = c;
    return len;
}

}  // namespace

std::u32string Decode(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        char32_t c;
        // Example: bytes 41 C3 28 decode as U+0041, U+DCC3, U+0028, because 28 is no continuation
        // byte.
        if (size_t len = SequenceLength(s, i, &c)) {
            out.push_back(c);
            i += len;
        } else {
            out.push_back(kStrayBase + static_cast<unsigned char>(s[i]));
            ++i;
        }
    }
    return out;
}

void Append(std::string& out, char32_t c) {
    // Tested first so that a stray character goes back to its single byte rather than to a
    // three-byte sequence; U+DCC3 gives byte C3 again.
    if (c >= kStrayBase + 0x80 && c <= kStrayBase + 0xFF) {
        out.push_back(static_cast<char>(c - kStrayBase));
    } else if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string Encode(std::u32string_view chars) {
    std::string out;
    // One byte per character is only a lower bound on the output size.
    out.reserve(chars.size());
    for (char32_t c : chars) Append(out, c);
    return out;
}

// Steps over index characters with the same rules as Decode, a stray byte counting as one
// character; for 61 C3 A9 62 and index 2 it steps 1 then 2 bytes and returns 3, and an index past
// the end stops at s.size().
size_t ByteOffset(std::string_view s, size_t index) {
    size_t i = 0;
    for (; i < s.size() && index > 0; --index) {
        const size_t len = SequenceLength(s, i, nullptr);
        i += len ? len : 1;
    }
    return i;
}

bool IsValid(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        // ASCII bytes skip the call to SequenceLength; an empty text is valid.
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        const size_t len = SequenceLength(s, i, nullptr);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

// Counts the same characters Decode would produce, so Length(s) equals Decode(s).size(); a
// truncated E2 82 counts as two.
size_t Length(std::string_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++n) {
        const size_t len = SequenceLength(s, i, nullptr);
        i += len ? len : 1;
    }
    return n;
}

}  // namespace vb::utf8
