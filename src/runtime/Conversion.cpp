// The original runtime's conversion rules between subtypes.
#include "runtime/Conversion.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <type_traits>

#include "runtime/DateTime.h"
#include "runtime/Strings.h"

namespace vb {
namespace {

using Kind = Variant::Kind;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Returns -1 for a character that isn't a digit in `radix`: '9' gives 9, which is not below 8, so
// it is rejected in octal, and letters fail for radix 10.
int DigitValue(char c, int radix) {
    int d = -1;
    if (IsDigit(c)) d = c - '0';
    if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    return d < radix ? d : -1;
}

enum class Parsed { Ok, NotNumber, Overflow };

// A text read as a number. Radix texts ("&HFF") also keep their bits, which the 16- and 32-bit
// conversions wrap to negative values.
struct NumberText {
    // The default is NotNumber, so `return {}` anywhere means "not a number".
    Parsed result = Parsed::NotNumber;
    double value = 0;
    bool radix = false;
    uint64_t bits = 0;
};

// Digits after "&H"/"&O" at s[i], read up to the first other character; `wholeText` asks for at least one.
NumberText ReadRadix(std::string_view s, size_t& i, bool wholeText) {
    NumberText n;
    if (i + 1 >= s.size()) return n;
    // OR-ing 0x20 lowers the letter, so "&h" and "&H" both read as hexadecimal; any other letter
    // leaves `i` unmoved and returns NotNumber.
    const char kind = static_cast<char>(s[i + 1] | 0x20);
    const int radix = kind == 'h' ? 16 : kind == 'o' ? 8 : 0;
    if (radix == 0) return n;
    i += 2;
    size_t digits = 0;
    n.radix = true;
    n.result = Parsed::Ok;
    for (int d; i < s.size() && (d = DigitValue(s[i], radix)) >= 0; ++i, ++digits) {
        // bits above the maximum shifted right by one digit's width would overflow on this
        // multiply. Reading still goes on, so `i` ends after all the digits.
        if (n.bits > (UINT64_MAX >> (radix == 16 ? 4 : 3))) n.result = Parsed::Overflow;
        n.bits = n.bits * static_cast<uint64_t>(radix) + static_cast<uint64_t>(d);
    }
    // Without wholeText (Val), a bare "&H" is Ok with the value 0.
    if (wholeText && digits == 0) n.result = Parsed::NotNumber;
    n.value = static_cast<double>(n.bits);
    return n;
}

// The decimal number in `clean` (digits, one '.', an optional exponent 'e'); out of range decided by the
// order of magnitude: too large is overflow, too small is zero.
NumberText FromClean(const std::string& clean, int magnitude) {
    NumberText n;
    const auto [end, ec] = std::from_chars(clean.data(), clean.data() + clean.size(), n.value);
    if (ec == std::errc::result_out_of_range) {
        // Only an out-of-range result uses `magnitude`: "1e400" (magnitude 401) overflows, and
        // "1e-400" (magnitude -399) becomes 0.
        if (magnitude > 0) return n.result = Parsed::Overflow, n;
        n.value = 0;
    } else if (ec != std::errc() || end != clean.data() + clean.size()) {
        return n;
    }
    n.result = Parsed::Ok;
    return n;
}

// Reads sign, digits, decimal point and exponent from s[i]. `skip` says which characters are passed over
// anywhere (Val's blanks), `thousands` whether "," may separate integer digits. Stops at the first
// character it cannot take; `i` is left there.
template <class Skip>
NumberText ReadDecimal(std::string_view s, size_t& i, Skip skip, bool thousands) {
    // `clean` collects only what from_chars accepts: a leading '-', digits, '.', and an 'e'
    // exponent; a '+' is dropped because from_chars rejects it.
    std::string clean;
    const auto next = [&] {
        while (i < s.size() && skip(s[i])) ++i;
        return i < s.size() ? s[i] : '\0';
    };
    if (next() == '-')
        clean += s[i++];
    else if (next() == '+')
        ++i;
    size_t intDigits = 0, fracDigits = 0, fracZeros = 0;
    bool significant = false;
    for (char c; (c = next()) != '\0'; ++i) {
        if (IsDigit(c)) {
            significant |= c != '0';
            // Integer digits are counted from the first non-zero one, so "0012" has intDigits 2
            // and leading zeros don't raise the magnitude.
            intDigits += significant;
            clean += c;
        } else if (!(thousands && c == ',' && !clean.empty() && IsDigit(clean.back()))) {
            break;
        }
    }
    if (next() == '.') {
        clean += s[i++];
        for (char c; IsDigit(c = next()); ++i, ++fracDigits) {
            // Zeros after the point count only until the first significant digit and only when the
            // integer part had none: "0.001" gives fracZeros 2.
            if (!significant && c == '0') ++fracZeros;
            significant |= c != '0';
            clean += c;
        }
    }
    // A sign or point with no digit ("-", ".") is not a number.
    if (clean.find_first_of("0123456789") == std::string::npos) return {};
    long long exponent = 0;
    // 'D' is accepted as the exponent letter, but `exp` always starts with "e" because from_chars
    // knows only 'e'.
    if (const char e = static_cast<char>(next() | 0x20); e == 'e' || e == 'd') {
        const size_t mark = i;
        std::string exp = "e";
        ++i;
        if (next() == '+' || next() == '-') exp += s[i++];
        size_t expDigits = 0;
        for (char c; IsDigit(c = next()); ++i, ++expDigits) {
            exp += c;
            // The exponent's value stops growing at 100000, so a long run of digits can't
            // overflow; it only feeds the magnitude estimate.
            if (exponent < 100000) exponent = exponent * 10 + (c - '0');
        }
        if (expDigits == 0) {
            i = mark;  // "1e" is the number 1 followed by other text
        } else {
            clean += exp;
            if (exp[1] == '-') exponent = -exponent;
        }
    }
    // Example: "123.4e5" gives 3 + 5 = 8; "0.0001e-3" gives -3 + -3 = -6.
    const int magnitude = static_cast<int>(
        (intDigits > 0 ? static_cast<long long>(intDigits) : -static_cast<long long>(fracZeros)) + exponent);
    return FromClean(clean, magnitude);
}

// A whole text as a number, as the conversions read it.
NumberText ParseNumberText(std::string_view s) {
    // Only spaces and tabs are trimmed at the ends, nothing is skipped inside, and the whole rest
    // must be read, so "12abc" and "1 2" are not numbers.
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    s = s.substr(b, e - b);
    if (s.empty()) return {};
    size_t i = 0;
    const auto noSkip = [](char) { return false; };
    NumberText n = s[0] == '&' ? ReadRadix(s, i, true) : ReadDecimal(s, i, noSkip, true);
    if (i != s.size()) return {};
    return n;
}

// The number a Variant stands for, by the common rules (Null is error 94 here).
double NumberOf(const Variant& v) {
    switch (v.kind()) {
        case Kind::Empty:
            return 0;
        case Kind::Null:
            Raise(ErrNum::InvalidUseOfNull);
        case Kind::Boolean:
            return v.asBool() ? -1 : 0;
        case Kind::Integer:
            return v.asInteger();
        case Kind::Long:
            return v.asLong();
        case Kind::Double:
            return v.asDouble();
        case Kind::Date:
            return v.asDate().serial;
        case Kind::String: {
            const NumberText n = ParseNumberText(v.asString());
            if (n.result == Parsed::Overflow) Raise(ErrNum::Overflow);
            if (n.result != Parsed::Ok) Raise(ErrNum::TypeMismatch);
            return n.value;
        }
        default:
            Raise(ErrNum::TypeMismatch);
    }
}

// An exact .5 goes to the even neighbour by halving: 2.5 gives round(1.25) = 1, so 2; 3.5 gives
// round(1.75) = 2, so 4; -2.5 gives -2.
double RoundHalfEven(double x) {
    if (std::fabs(x - std::trunc(x)) == 0.5) return 2.0 * std::round(x / 2.0);
    return std::round(x);
}

// CInt and CLng: a radix text within `Bits` wraps, anything else rounds and must fit.
template <class T>
T ToWhole(const Variant& v) {
    using U = std::make_unsigned_t<T>;
    if (v.is(Kind::String)) {
        const NumberText n = ParseNumberText(v.asString());
        if (n.result == Parsed::Ok && n.radix && n.bits <= std::numeric_limits<U>::max())
            return static_cast<T>(static_cast<U>(n.bits));
    }
    const double r = RoundHalfEven(NumberOf(v));
    if (!(r >= std::numeric_limits<T>::min() && r <= std::numeric_limits<T>::max())) Raise(ErrNum::Overflow);
    return static_cast<T>(r);
}

std::string DoubleText(double d) {
    // Without this, -0 would be written as "-0".
    if (d == 0) return "0";  // also -0
    char buf[64];
    // General format with 15 significant digits switches to an exponent below 1E-4 or from 1E+15;
    // on a conversion error the text is empty.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 15);
    std::string s(buf, ec == std::errc() ? end : buf);
    for (char& c : s)
        if (c == 'e') c = 'E';
    return s;
}

bool IsNumberKind(Kind k) {
    return k == Kind::Boolean || k == Kind::Integer || k == Kind::Long || k == Kind::Double ||
           k == Kind::Date;
}

std::partial_ordering CompareDoubles(double a, double b) {
    return a <=> b;
}

}  // namespace

bool CBool(const Variant& v) {
    if (v.is(Kind::Boolean)) return v.asBool();
    if (v.is(Kind::String)) {
        // Keywords are checked on the trimmed, lowercased text; the number parse trims its own
        // blanks.
        const std::string t = LCase(Trim(v.asString()));
        if (t == "true") return true;
        if (t == "false") return false;
        const NumberText n = ParseNumberText(v.asString());
        if (n.result == Parsed::Overflow) Raise(ErrNum::Overflow);
        if (n.result != Parsed::Ok) Raise(ErrNum::TypeMismatch);
        return n.value != 0;
    }
    return NumberOf(v) != 0;
}

int16_t CInt(const Variant& v) {
    return ToWhole<int16_t>(v);
}
int32_t CLng(const Variant& v) {
    return ToWhole<int32_t>(v);
}
double CDbl(const Variant& v) {
    return NumberOf(v);
}

std::string CStr(const Variant& v) {
    switch (v.kind()) {
        case Kind::Empty:
            return {};
        case Kind::Null:
            Raise(ErrNum::InvalidUseOfNull);
        case Kind::Boolean:
            return v.asBool() ? "True" : "False";
        case Kind::Integer:
            return std::to_string(v.asInteger());
        case Kind::Long:
            return std::to_string(v.asLong());
        case Kind::Double:
            return DoubleText(v.asDouble());
        case Kind::Date:
            return DateText(v.asDate());
        case Kind::String:
            return v.asString();
        default:
            Raise(ErrNum::TypeMismatch);
    }
}

Date CDate(const Variant& v) {
    if (v.is(Kind::Date)) return v.asDate();
    if (v.is(Kind::String)) {
        // A text is tried as a date first; one that isn't a date goes to NumberOf, which raises 13
        // for a non-number.
        if (const auto d = ParseDate(v.asString())) return *d;
    }
    const double serial = NumberOf(v);
    // The open bounds keep fractions of the first and last day: kLastDateDay + 0.5 passes,
    // kLastDateDay + 1 raises.
    if (!(serial > kFirstDateDay - 1 && serial < kLastDateDay + 1)) Raise(ErrNum::Overflow);
    return Date(serial);
}

double Val(const Variant& v) {
    // A non-text goes through CStr first, so Null raises 94 there.
    const std::string text = v.is(Kind::String) ? v.asString() : CStr(v);
    const auto skip = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    size_t i = 0;
    while (i < text.size() && skip(text[i])) ++i;
    NumberText n =
        i < text.size() && text[i] == '&' ? ReadRadix(text, i, false) : ReadDecimal(text, i, skip, false);
    if (n.result == Parsed::Overflow) Raise(ErrNum::Overflow);
    if (n.result != Parsed::Ok) return 0;
    if (n.radix) {
        // The width of the literal the digits would make: Integer, then Long.
        if (n.bits <= 0xFFFF) return static_cast<int16_t>(static_cast<uint16_t>(n.bits));
        if (n.bits <= 0xFFFFFFFF) return static_cast<int32_t>(static_cast<uint32_t>(n.bits));
        Raise(ErrNum::Overflow);
    }
    return n.value;
}

// A Date converts to a number elsewhere, yet it is reported false here.
bool IsNumeric(const Variant& v) {
    switch (v.kind()) {
        case Kind::Empty:
        case Kind::Boolean:
        case Kind::Integer:
        case Kind::Long:
        case Kind::Double:
            return true;
        case Kind::String:
            return ParseNumberText(v.asString()).result == Parsed::Ok;
        default:
            return false;
    }
}

std::partial_ordering CompareNumeric(const Variant& value, double number) {
    // Null is unordered; any other value goes through NumberOf, so a text that isn't a number
    // raises 13.
    if (IsNull(value)) return std::partial_ordering::unordered;
    return CompareDoubles(NumberOf(value), number);
}

std::partial_ordering Compare(const Variant& a, const Variant& b, CompareMethod method) {
    // Null is checked before the kind test, so Null against an object is unordered rather than
    // error 13.
    if (IsNull(a) || IsNull(b)) return std::partial_ordering::unordered;
    const auto usable = [](const Variant& v) {
        return IsEmpty(v) || v.is(Kind::String) || IsNumberKind(v.kind());
    };
    if (!usable(a) || !usable(b)) Raise(ErrNum::TypeMismatch);
    if (IsEmpty(a) && IsEmpty(b)) return std::partial_ordering::equivalent;
    // Empty takes the other side's kind: "" against a text, 0 against a number.
    const bool aText = a.is(Kind::String) || (IsEmpty(a) && b.is(Kind::String));
    const bool bText = b.is(Kind::String) || (IsEmpty(b) && a.is(Kind::String));
    if (aText && bText) return StrComp(CStr(a), CStr(b), method) <=> 0;
    if (!aText && !bText) return CompareDoubles(NumberOf(a), NumberOf(b));
    // Mixed kinds: the text side is greater, so any number sorts before any text.
    return aText ? std::partial_ordering::greater : std::partial_ordering::less;
}

// Scales, rounds half to even, then scales back: Round(0.125, 2) scales to 12.5, which rounds to
// 12, giving 0.12. A scaled value that overflows to infinity returns `value` unchanged.
double Round(double value, int digits) {
    if (digits < 0) Raise(ErrNum::InvalidProcedureCall);
    if (digits == 0) return RoundHalfEven(value);
    const double scale = std::pow(10.0, digits);
    const double scaled = value * scale;
    if (!std::isfinite(scaled)) return value;
    return RoundHalfEven(scaled) / scale;
}

double Fix(double value) {
    return std::trunc(value);
}
double Int(double value) {
    return std::floor(value);
}

// An Integer keeps its 16-bit pattern; anything else goes through CLng (rounding, error 6 out of
// range), and its 32-bit pattern is printed.
std::string Hex(const Variant& v) {
    char buf[16];
    if (v.is(Kind::Integer)) {
        std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(static_cast<uint16_t>(v.asInteger())));
    } else {
        std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(static_cast<uint32_t>(CLng(v))));
    }
    return buf;
}

// Boolean, Date and Empty go straight to CStr with no leading blank; a text is parsed and
// rewritten by DoubleText, so Str("007") is " 7".
std::string Str(const Variant& v) {
    const Kind k = v.kind();
    if (k != Kind::Integer && k != Kind::Long && k != Kind::Double && k != Kind::String) return CStr(v);
    const double d = NumberOf(v);
    const std::string s = k == Kind::String ? DoubleText(d) : CStr(v);
    return d < 0 ? s : " " + s;
}

}  // namespace vb
