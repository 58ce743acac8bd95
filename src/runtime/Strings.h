// Text functions of the original runtime on UTF-8: every position and length counts characters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/Conversion.h"
#include "runtime/Variant.h"

namespace vb {

// Positions are 1-based as in the original; a negative length or a start below 1 is error 5.
int32_t Len(std::string_view s);
std::string Left(std::string_view s, int64_t length);
std::string Right(std::string_view s, int64_t length);
std::string Mid(std::string_view s, int64_t start);
std::string Mid(std::string_view s, int64_t start, int64_t length);

// Position of `find` in `s` from `start`, 0 when absent or when `s` is empty; an empty `find` gives
// `start` (0 once start lies beyond the text's end).
int32_t InStr(std::string_view s, std::string_view find, CompareMethod method = CompareMethod::Binary);
int32_t InStr(int64_t start, std::string_view s, std::string_view find,
              CompareMethod method = CompareMethod::Binary);
// Position of the last `find` that ends by character `start` (-1: the whole text); start 0 is error 5.
int32_t InStrRev(std::string_view s, std::string_view find, int64_t start = -1,
                 CompareMethod method = CompareMethod::Binary);
// Replaces `count` (-1: every) occurrence of `find` from character `start`. As in the original the result
// begins at `start`: the characters before it are dropped.
std::string Replace(std::string_view s, std::string_view find, std::string_view with, int64_t start = 1,
                    int64_t count = -1, CompareMethod method = CompareMethod::Binary);

// Blanks (U+0020) only; tabs and other spaces stay.
std::string Trim(std::string_view s);
std::string LTrim(std::string_view s);
std::string RTrim(std::string_view s);
// Letters of the Latin, Greek and Cyrillic alphabets (full-width Latin included); other characters,
// Chinese among them, are left alone.
std::string UCase(std::string_view s);
std::string LCase(std::string_view s);
// Texts that LCase makes equal, and a hash that agrees with it: for keys compared without regard to case.
// Neither allocates for ASCII texts (the usual keys); other texts go through LCase.
bool LCaseEqual(std::string_view a, std::string_view b);
size_t LCaseHash(std::string_view s);
// The same as function objects, transparent for string_view look-ups.
struct LCaseHasher {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return LCaseHash(s); }
};
struct LCaseEqualTo {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return LCaseEqual(a, b); }
};

// The parts between delimiters, as an array with lower bound 0; "" gives an empty array (UBound -1), an
// empty delimiter the whole text as the one part. `limit` (-1: no limit) caps the number of parts, the last
// part keeping the rest.
Array Split(std::string_view s, std::string_view delimiter = " ", int64_t limit = -1,
            CompareMethod method = CompareMethod::Binary);
// The items written as CStr writes them, joined by `delimiter`.
std::string Join(const Array& items, std::string_view delimiter = " ");

std::string Space(int64_t count);
// `count` times the first character of `ch` (an empty `ch` is error 5), or of the character with that code.
std::string String(int64_t count, std::string_view ch);
std::string String(int64_t count, int32_t charCode);

// -1, 0 or 1. Binary compares character codes; Text ignores letter case (as UCase knows it), full/half
// width and hiragana/katakana, then compares character codes.
int StrComp(std::string_view a, std::string_view b, CompareMethod method = CompareMethod::Binary);

// ASCII codes (0..127), error 5 outside: the codes of the ANSI code page belong to the code-page layer.
std::string Chr(int32_t code);
int32_t Asc(std::string_view s);
// Unicode code points (a negative code from -32768 is taken as its 16-bit value, as the original did).
std::string ChrW(int32_t code);
int32_t AscW(std::string_view s);

}  // namespace vb
