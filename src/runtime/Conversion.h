// Conversions between the runtime's subtypes with the original's rules, and comparison of values.
#pragma once

#include <compare>
#include <cstdint>
#include <string>

#include "runtime/Variant.h"

namespace vb {

// How texts compare: Binary by character code, Text without regard to letter case and character width.
enum class CompareMethod { Binary = 0, Text = 1 };

// Common rules of the conversions below: Empty converts to 0, "" or False; Null is error 94; an object,
// an array or a missing argument is error 13. A text converts when it is a number: blanks around, a sign,
// digits with thousands separators ("1,234.57"), a decimal point, an exponent (E or D), or "&H"/"&O"
// followed by hexadecimal/octal digits. Any other text is error 13. True is -1.

// "True"/"False" in any letter case, or a number (0 is False, anything else True).
bool CBool(const Variant& v);
// Rounded half to even (CInt(2.5) = 2, CInt(3.5) = 4); out of range is error 6. A "&H" text of up to
// four (CInt) or eight (CLng) hexadecimal digits wraps to a negative number, as its literal did.
int16_t CInt(const Variant& v);
int32_t CLng(const Variant& v);
// A number too large for a Double is error 6.
double CDbl(const Variant& v);
// Numbers as the original wrote them: up to 15 significant digits, no trailing zeros, exponent form beyond
// that or below 0.0001 (1E+15, 1.5E-07); Boolean "True"/"False"; a Date as DateText ("2026-01-31",
// "2026-01-31 08:30:00"); Empty "".
std::string CStr(const Variant& v);
// A Date, a number taken as a serial, or a text that ParseDate reads or that is a number; outside the
// date range is error 6.
Date CDate(const Variant& v);

// The number at the start of a text: blanks, tabs and line breaks are skipped anywhere; a sign, digits,
// one decimal point and an exponent are read until the first other character ("12abc" is 12, "" is 0,
// " 1 2 " is 12, "1,234" is 1). "&H"/"&O" read hexadecimal/octal digits (four or fewer wrap to 16 bits,
// eight or fewer to 32 bits: "&HFFFF" is -1). Numbers are written as CStr writes them first.
double Val(const Variant& v);
// Numbers, Boolean, Empty and texts that the conversions accept; not Null, dates, objects or arrays.
bool IsNumeric(const Variant& v);

// A value compared with a typed number (the original's "dct("FUNCID") = 6011101"): a text must be a
// number ("6011101" equals 6011101) or raises 13, the empty text included; Empty is 0; Null compares as
// unordered, so that ==, <, <=, > and >= against 0 are all false as the original's If found them (mind
// that != is then true: write !(CompareNumeric(v, n) == 0) where the original wrote "<>").
std::partial_ordering CompareNumeric(const Variant& value, double number);
// Two Variants compared as the original compared them: numbers (Boolean and Date included) by value,
// texts by `method`, a number before any text, Empty as 0 or "" by the other side, two Empty equal;
// Null unordered; objects, arrays and missing arguments error 13.
std::partial_ordering Compare(const Variant& a, const Variant& b,
                              CompareMethod method = CompareMethod::Binary);

// Whole-number helpers: Round to `digits` decimals half to even like CInt (digits < 0 is error 5),
// Fix toward zero, Int toward minus infinity.
double Round(double value, int digits = 0);
double Fix(double value);
double Int(double value);
// Hexadecimal digits, upper case: an Integer as 16 bits, any other number rounded to a Long (Hex(-1) is
// "FFFFFFFF", Hex(Integer(-1)) is "FFFF").
std::string Hex(const Variant& v);
// A number's text with a leading blank for the sign when it is not negative (Str(5) is " 5").
std::string Str(const Variant& v);

}  // namespace vb
