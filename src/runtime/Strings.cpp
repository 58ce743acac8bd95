// Character-based text functions.
#include "runtime/Strings.h"

#include <algorithm>

#include "runtime/Utf8.h"

namespace vb {
namespace {

// Converts a character or byte count to the 32-bit Long these functions return, raising Overflow
// above INT32_MAX instead of wrapping to a negative value.
int32_t ToLong(size_t n) {
    if (n > static_cast<size_t>(INT32_MAX)) Raise(ErrNum::Overflow);
    return static_cast<int32_t>(n);
}

// Negative lengths and counts are error 5; zero passes and gives an empty result in the callers.
void RequireNonNegative(int64_t n) {
    if (n < 0) Raise(ErrNum::InvalidProcedureCall);
}

// Upper case of one character for the alphabets UCase knows.
char32_t Upper(char32_t c) {
    // In these ranges the lower-case letter sits exactly 0x20 above its capital: ASCII, Latin-1
    // without the division sign 0xF7, Greek without final sigma, Cyrillic 0x430..0x44F and
    // full-width a..z (U'a' 0x61 becomes 0x41).
    if ((c >= U'a' && c <= U'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) ||
        (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) || (c >= 0x430 && c <= 0x44F) ||
        (c >= 0xFF41 && c <= 0xFF5A))
        return c - 0x20;
    // The Cyrillic letters 0x450..0x45F sit 0x50 above their capitals 0x400..0x40F.
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    if (c == 0x3C2) return 0x3A3;  // final sigma
    // The capital of 0xFF lies outside Latin-1, at 0x178.
    if (c == 0xFF) return 0x178;
    // Latin Extended-A pairs: even/odd, except the stretch 0139..0148 and 0179..017E where upper is odd.
    if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return (c & 1) ? c - 1 : c;
    // In these stretches the capital is odd, so an even code steps back one: 0x13A becomes 0x139.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c : c - 1;
    return c;
}

// Lower mirrors Upper range by range, so a letter that Upper maps and then Lower maps back comes
// out as it went in.
char32_t Lower(char32_t c) {
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ||
        (c >= 0x391 && c <= 0x3AB && c != 0x3A2) || (c >= 0x410 && c <= 0x42F) ||
        (c >= 0xFF21 && c <= 0xFF3A))
        return c + 0x20;
    // 0x400 + 0x50 = 0x450.
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    if (c == 0x178) return 0xFF;
    if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return (c & 1) ? c : c + 1;
    // Odd codes here are capitals and step forward one: 0x139 becomes 0x13A.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
    return c;
}

// The key of a character under text compare: lower case, half width, hiragana.
char32_t TextKey(char32_t c) {
    // Full-width ASCII 0xFF01..0xFF5E drops onto 0x21..0x7E: 0xFF21 becomes 0x41, which Lower then
    // turns into 'a'.
    if (c >= 0xFF01 && c <= 0xFF5E) c -= 0xFEE0;
    if (c == 0x3000) c = U' ';
    // Katakana 0x30A1..0x30F6 shifts 0x60 down onto hiragana 0x3041..0x3096.
    if (c >= 0x30A1 && c <= 0x30F6) c -= 0x60;
    // Width folding has to come first so that full-width letters are already in the ASCII range
    // when Lower sees them; Lower leaves final sigma alone, hence the extra step to 0x3C3.
    c = Lower(c);
    return c == 0x3C2 ? 0x3C3 : c;
}

// Each character yields exactly one key, so an index into the keys is also an index into the
// original characters; Binary keys are the code points unchanged.
std::u32string Keys(std::u32string chars, CompareMethod method) {
    if (method == CompareMethod::Text) std::transform(chars.begin(), chars.end(), chars.begin(), TextKey);
    return chars;
}

std::u32string Keys(std::string_view s, CompareMethod method) {
    return Keys(utf8::Decode(s), method);
}

template <class F>
std::string MapChars(std::string_view s, F f) {
    std::u32string chars = utf8::Decode(s);
    std::transform(chars.begin(), chars.end(), chars.begin(), f);
    return utf8::Encode(chars);
}

// Characters [first, first + count) of s, clamped to the text.
std::string Slice(std::string_view s, size_t first, size_t count) {
    // Byte offset of character `first`; `count` is then measured from there, so SIZE_MAX takes
    // everything to the end.
    const size_t b = utf8::ByteOffset(s, first);
    const std::string_view rest = s.substr(b);
    return std::string(rest.substr(0, utf8::ByteOffset(rest, count)));
}

}  // namespace

int32_t Len(std::string_view s) {
    return ToLong(utf8::Length(s));
}

std::string Left(std::string_view s, int64_t length) {
    RequireNonNegative(length);
    return Slice(s, 0, static_cast<size_t>(length));
}

std::string Right(std::string_view s, int64_t length) {
    RequireNonNegative(length);
    const size_t n = utf8::Length(s);
    // A length larger than the text takes the whole text: "abc" with 5 gives take 3, starting at
    // character 0.
    const auto take = std::min(n, static_cast<size_t>(length));
    return Slice(s, n - take, take);
}

std::string Mid(std::string_view s, int64_t start) {
    if (start < 1) Raise(ErrNum::InvalidProcedureCall);
    return Slice(s, static_cast<size_t>(start - 1), SIZE_MAX);
}

std::string Mid(std::string_view s, int64_t start, int64_t length) {
    if (start < 1) Raise(ErrNum::InvalidProcedureCall);
    RequireNonNegative(length);
    // A start beyond the end gives "" because the slice is clamped to the text.
    return Slice(s, static_cast<size_t>(start - 1), static_cast<size_t>(length));
}

int32_t InStr(std::string_view s, std::string_view find, CompareMethod method) {
    return InStr(1, s, find, method);
}

int32_t InStr(int64_t start, std::string_view s, std::string_view find, CompareMethod method) {
    if (start < 1) Raise(ErrNum::InvalidProcedureCall);
    const std::u32string hay = Keys(s, method);
    // Empty text gives 0 even when `find` is empty, ahead of the empty-find rule.
    if (hay.empty()) return 0;
    // With an empty `find`, a start up to Len + 1 is returned: in "abc", start 4 gives 4 and start
    // 5 gives 0.
    if (find.empty()) return static_cast<size_t>(start) <= hay.size() + 1 ? static_cast<int32_t>(start) : 0;
    if (static_cast<size_t>(start) > hay.size()) return 0;
    // The search runs on keys, so Text compare matches folded characters, and the aligned indices
    // turn the 0-based hit back into a 1-based character position.
    const size_t at = hay.find(Keys(find, method), static_cast<size_t>(start - 1));
    return at == std::u32string::npos ? 0 : ToLong(at + 1);
}

int32_t InStrRev(std::string_view s, std::string_view find, int64_t start, CompareMethod method) {
    // Only -1 among values below 1 means the whole text; 0 and other negatives are error 5.
    if (start == 0 || start < -1) Raise(ErrNum::InvalidProcedureCall);
    const std::u32string hay = Keys(s, method);
    const size_t end = start == -1 ? hay.size() : static_cast<size_t>(start);
    // A start past the end gives 0 rather than being clamped.
    if (hay.empty() || end > hay.size()) return 0;
    if (find.empty()) return ToLong(end);
    const std::u32string needle = Keys(find, method);
    if (needle.size() > end) return 0;
    // The last allowed match start is end minus the needle's size, so the match ends by `end`:
    // "abcabc", "bc", start 4 searches from 2 and finds index 1, giving 2.
    const size_t at = hay.rfind(needle, end - needle.size());
    return at == std::u32string::npos ? 0 : ToLong(at + 1);
}

std::string Replace(std::string_view s, std::string_view find, std::string_view with, int64_t start,
                    int64_t count, CompareMethod method) {
    if (start < 1 || count < -1) Raise(ErrNum::InvalidProcedureCall);
    // Exact matching of texts without stray bytes: the same as matching characters, without decoding.
    if (method == CompareMethod::Binary && utf8::IsValid(s) && utf8::IsValid(find)) {
        const size_t first = utf8::ByteOffset(s, static_cast<size_t>(start - 1));
        // A start beyond the last character leaves no tail, so the result is "".
        if (first >= s.size()) return {};
        const std::string_view tail = s.substr(first);
        // With an empty `find` or a count of 0 the result is just the tail, still without the
        // characters before `start`.
        if (find.empty() || count == 0) return std::string(tail);
        std::string out;
        size_t from = 0;
        // `from` moves past each match, so matches never overlap and inserted text is never
        // searched again: Replace("aaa", "aa", "x") gives "xa".
        for (int64_t done = 0; count == -1 || done < count; ++done) {
            const size_t at = tail.find(find, from);
            if (at == std::string_view::npos) break;
            out.append(tail.substr(from, at - from));
            out.append(with);
            from = at + find.size();
        }
        out.append(tail.substr(from));
        return out;
    }
    const std::u32string chars = utf8::Decode(s);
    if (static_cast<size_t>(start) > chars.size()) return {};
    const std::u32string tail = chars.substr(static_cast<size_t>(start - 1));
    if (find.empty() || count == 0) return utf8::Encode(tail);
    // Matches are found on the keys but copied from `tail`, so under Text compare the unmatched
    // characters keep their case and width.
    const std::u32string hay = Keys(tail, method);
    const std::u32string needle = Keys(find, method);
    std::string out;
    size_t from = 0;
    for (int64_t done = 0; count == -1 || done < count; ++done) {
        const size_t at = hay.find(needle, from);
        if (at == std::u32string::npos) break;
        out += utf8::Encode(std::u32string_view(tail).substr(from, at - from));
        out += with;
        from = at + needle.size();
    }
    return out + utf8::Encode(std::u32string_view(tail).substr(from));
}

std::string LTrim(std::string_view s) {
    const size_t b = s.find_first_not_of(' ');
    // An all-blank or empty text has no non-blank character (npos) and gives "".
    return b == std::string_view::npos ? std::string() : std::string(s.substr(b));
}

std::string RTrim(std::string_view s) {
    const size_t e = s.find_last_not_of(' ');
    return e == std::string_view::npos ? std::string() : std::string(s.substr(0, e + 1));
}

std::string Trim(std::string_view s) {
    return LTrim(RTrim(s));
}

std::string UCase(std::string_view s) {
    return MapChars(s, Upper);
}
std::string LCase(std::string_view s) {
    return MapChars(s, Lower);
}

namespace {

// Agrees with Lower on ASCII, which lets the fast paths below stand in for LCase.
char AsciiLower(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsAscii(std::string_view s) noexcept {
    for (const char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

size_t Fnv1a(std::string_view folded) noexcept {
    // The 64-bit FNV-1a offset basis and prime.
    size_t h = 14695981039346656037ull;
    for (const char c : folded) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h;
}

}  // namespace

// LCase changes an ASCII character only from A-Z to a-z, and maps no other character to ASCII: an ASCII text
// and a text with other characters never compare equal, and two ASCII texts compare byte by byte.
bool LCaseEqual(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Every byte before i is ASCII in both texts, so i is a character boundary in each and the
        // prefixes already match under folding; the rests decide.
        if (static_cast<unsigned char>(a[i] | b[i]) >= 0x80) return LCase(a.substr(i)) == LCase(b.substr(i));
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    if (a.size() == b.size()) return true;
    // One text is a prefix of the other: its rest has to be empty after folding too, and LCase never
    // empties a non-empty text.
    return false;
}

size_t LCaseHash(std::string_view s) {
    if (!IsAscii(s)) return Fnv1a(LCase(s));
    size_t h = 14695981039346656037ull;
    // For ASCII text this is the same byte stream LCase would produce, so the hash equals
    // Fnv1a(LCase(s)) and agrees with LCaseEqual without allocating.
    for (const char c : s) h = (h ^ static_cast<unsigned char>(AsciiLower(c))) * 1099511628211ull;
    return h;
}

Array Split(std::string_view s, std::string_view delimiter, int64_t limit, CompareMethod method) {
    if (limit < -1) Raise(ErrNum::InvalidProcedureCall);
    Array parts;
    // "" gives the empty array whatever the delimiter is; a limit of 0 does too.
    if (s.empty() || limit == 0) return parts;
    const std::u32string chars = utf8::Decode(s);
    if (delimiter.empty()) {
        parts.items.emplace_back(std::string(s));
        return parts;
    }
    const std::u32string hay = Keys(chars, method);
    const std::u32string needle = Keys(delimiter, method);
    size_t from = 0;
    // The loop stops at limit - 1 parts so the final part makes exactly `limit`: Split("a,b,c",
    // ",", 2) gives "a" and "b,c".
    while (limit == -1 || static_cast<int64_t>(parts.items.size()) < limit - 1) {
        const size_t at = hay.find(needle, from);
        if (at == std::u32string::npos) break;
        parts.items.emplace_back(utf8::Encode(std::u32string_view(chars).substr(from, at - from)));
        from = at + needle.size();
    }
    // The last part is always added, even when empty: "a," gives "a" and "".
    parts.items.emplace_back(utf8::Encode(std::u32string_view(chars).substr(from)));
    return parts;
}

std::string Join(const Array& items, std::string_view delimiter) {
    std::string out;
    for (size_t i = 0; i < items.items.size(); ++i) {
        if (i) out += delimiter;
        out += CStr(items.items[i]);
    }
    return out;
}

std::string Space(int64_t count) {
    RequireNonNegative(count);
    return std::string(static_cast<size_t>(count), ' ');
}

std::string String(int64_t count, std::string_view ch) {
    RequireNonNegative(count);
    if (ch.empty()) Raise(ErrNum::InvalidProcedureCall);
    // The first character, which can be several bytes long.
    const std::string one = Left(ch, 1);
    std::string out;
    out.reserve(one.size() * static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) out += one;
    return out;
}

std::string String(int64_t count, int32_t charCode) {
    return String(count, ChrW(charCode));
}

int StrComp(std::string_view a, std::string_view b, CompareMethod method) {
    // u32string compares code by code, and a proper prefix orders first.
    const int c = Keys(a, method).compare(Keys(b, method));
    // Collapses any sign of `c` to -1, 0 or 1.
    return (c > 0) - (c < 0);
}

std::string Chr(int32_t code) {
    if (code < 0 || code > 127) Raise(ErrNum::InvalidProcedureCall);
    return std::string(1, static_cast<char>(code));
}

int32_t Asc(std::string_view s) {
    if (s.empty() || static_cast<unsigned char>(s[0]) > 127) Raise(ErrNum::InvalidProcedureCall);
    return s[0];
}

std::string ChrW(int32_t code) {
    // -32768..-1 becomes 32768..65535 (-1 gives 0xFFFF); a result in the surrogate range, such as
    // -10240 giving 0xD800, is then error 5.
    if (code >= -32768 && code < 0) code += 65536;
    if (code < 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        Raise(ErrNum::InvalidProcedureCall);
    std::string out;
    utf8::Append(out, static_cast<char32_t>(code));
    return out;
}

int32_t AscW(std::string_view s) {
    if (s.empty()) Raise(ErrNum::InvalidProcedureCall);
    // Decodes only the first character's bytes rather than the whole text.
    return static_cast<int32_t>(utf8::Decode(Left(s, 1))[0]);
}

}  // namespace vb
