// Typing of stored values by declared column type, and the text form of dates in the database.
#include "ado/FieldType.h"

#include "runtime/DateTime.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

namespace ado {
namespace {

// Cuts the declared type at the first "(" and removes bracket and quote characters. It lowercases
// ASCII letters and turns each run of blanks into one space, with none left at either end. For
// example, "[Double]  Precision(10)" becomes "double precision", and a type of only blanks becomes
// empty.
std::string NormaliseDeclared(std::string_view declared) {
    std::string s;
    for (char c : declared) {
        if (c == '(') break;
        if (c == '[' || c == ']' || c == '"' || c == '`') continue;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (!s.empty() && s.back() != ' ') s += ' ';
            continue;
        }
        s += c;
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

bool Contains(const std::string& s, std::string_view part) {
    return s.find(part) != std::string::npos;
}

// The column types fall into groups that decide how TypedValue converts a stored value. None
// stands for any type not listed, whose value is taken as stored.
enum class Group { None, SmallInteger, Integer, Floating, Boolean, Date, Text, Binary };

Group GroupOf(DataTypeEnum t) {
    switch (t) {
        case adSmallInt:
        case adTinyInt:
        case adUnsignedTinyInt:
            return Group::SmallInteger;
        case adInteger:
        case adBigInt:
            return Group::Integer;
        case adSingle:
        case adDouble:
        case adCurrency:
        case adDecimal:
        case adNumeric:
            return Group::Floating;
        case adBoolean:
            return Group::Boolean;
        case adDate:
        case adDBDate:
        case adDBTimeStamp:
            return Group::Date;
        case adChar:
        case adWChar:
        case adVarChar:
        case adLongVarChar:
        case adVarWChar:
        case adLongVarWChar:
            return Group::Text;
        case adLongVarBinary:
            return Group::Binary;
        default:
            return Group::None;
    }
}

// A whole number in the narrowest of the subtypes allowed from `smallest` upwards.
vb::Variant WholeNumber(int64_t n, bool allowInteger) {
    // Example: 300 with allowInteger gives an Integer, 40000 gives a Long, and 3000000000 falls
    // through to a double.
    if (allowInteger && std::in_range<int16_t>(n)) return vb::Integer(n);
    if (std::in_range<int32_t>(n)) return vb::Long(n);
    return static_cast<double>(n);
}

// Only a real with no fraction inside the Long range becomes a whole number. So 5.0 gives 5, while
// 5.5 or 3e9 stays a double.
vb::Variant RealAsWhole(double r, bool allowInteger) {
    if (std::trunc(r) == r && r >= -2147483648.0 && r <= 2147483647.0)
        return WholeNumber(static_cast<int64_t>(r), allowInteger);
    return r;
}

// Uses "%.15g", so at most 15 significant digits are written. A stored 0.1 therefore reads as
// "0.1", not as its longer binary expansion.
std::string TextOfNumber(const StoredValue& v) {
    if (v.cls == StoredValue::Class::Integer) return std::to_string(v.integer);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.15g", v.real);
    return buf;
}

// This is the fallback when the declared type does not decide. Integers never become the Integer
// subtype here, so a stored 7 is a Long. Text and blob bytes both come back as a string.
vb::Variant ByStorage(const StoredValue& v) {
    switch (v.cls) {
        case StoredValue::Class::Null:
            return vb::Null;
        case StoredValue::Class::Integer:
            return WholeNumber(v.integer, false);
        case StoredValue::Class::Real:
            return v.real;
        case StoredValue::Class::Text:
        case StoredValue::Class::Blob:
            return std::string(v.bytes);
    }
    return vb::Null;
}

// Reads exactly `width` digits at pos.
bool Digits(std::string_view s, size_t& pos, size_t width, int& out) {
    // pos moves only when all `width` characters are digits. On failure the caller returns
    // nothing, so a partly written `out` is never used.
    if (pos + width > s.size()) return false;
    out = 0;
    for (size_t i = 0; i < width; ++i) {
        char c = s[pos + i];
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    pos += width;
    return true;
}

}  // namespace

// Exact names are tried first, then substring rules in this order. For example, "varchar(20)"
// matches "varchar" exactly. "character varying" contains "char" and gives adVarWChar. Because
// "int" is tested first, any name containing it, such as "unsigned int", gives adInteger. An empty
// or unmatched type gives adEmpty.
DataTypeEnum TypeOfDeclared(std::string_view declared) {
    const std::string t = NormaliseDeclared(declared);
    if (t.empty()) return adEmpty;
    static const std::pair<std::string_view, DataTypeEnum> kExact[] = {
        {"bit", adBoolean},
        {"boolean", adBoolean},
        {"tinyint", adUnsignedTinyInt},
        {"smallint", adSmallInt},
        {"int", adInteger},
        {"integer", adInteger},
        {"mediumint", adInteger},
        {"bigint", adBigInt},
        {"int8", adBigInt},
        {"unsigned big int", adBigInt},
        {"real", adDouble},
        {"float", adDouble},
        {"double", adDouble},
        {"double precision", adDouble},
        {"decimal", adNumeric},
        {"numeric", adNumeric},
        {"money", adCurrency},
        {"smallmoney", adCurrency},
        {"date", adDBDate},
        {"datetime", adDBTimeStamp},
        {"smalldatetime", adDBTimeStamp},
        {"datetime2", adDBTimeStamp},
        {"char", adChar},
        {"nchar", adWChar},
        {"varchar", adVarChar},
        {"nvarchar", adVarWChar},
        {"text", adLongVarChar},
        {"ntext", adLongVarWChar},
        {"image", adLongVarBinary},
        {"blob", adLongVarBinary},
        {"binary", adLongVarBinary},
        {"varbinary", adLongVarBinary},
    };
    for (const auto& [name, type] : kExact)
        if (t == name) return type;
    // Other spellings, by SQLite's own affinity rules.
    if (Contains(t, "int")) return adInteger;
    if (Contains(t, "char") || Contains(t, "clob") || Contains(t, "text")) return adVarWChar;
    if (Contains(t, "blob")) return adLongVarBinary;
    if (Contains(t, "real") || Contains(t, "floa") || Contains(t, "doub")) return adDouble;
    return adEmpty;
}

DataTypeEnum TypeOfStorage(StoredValue::Class cls) {
    switch (cls) {
        case StoredValue::Class::Integer:
            return adInteger;
        case StoredValue::Class::Real:
            return adDouble;
        case StoredValue::Class::Blob:
            return adLongVarBinary;
        default:
            // Text and Null both land here.
            return adVarWChar;
    }
}

// Null always stays Null. Otherwise the declared type's group picks the conversion. When the
// stored class does not fit the group (such as text in an integer column), the value goes to
// ByStorage. Examples: smallint with a stored 12 gives Integer 12, bit with a stored 2 gives True,
// and a text column with a stored 2.5 gives "2.5".
vb::Variant TypedValue(DataTypeEnum type, const StoredValue& v) {
    using C = StoredValue::Class;
    if (v.cls == C::Null) return vb::Null;
    switch (GroupOf(type)) {
        case Group::SmallInteger:
        case Group::Integer: {
            const bool small = GroupOf(type) == Group::SmallInteger;
            if (v.cls == C::Integer) return WholeNumber(v.integer, small);
            if (v.cls == C::Real) return RealAsWhole(v.real, small);
            break;
        }
        case Group::Floating:
            if (v.cls == C::Integer) return static_cast<double>(v.integer);
            if (v.cls == C::Real) return v.real;
            break;
        case Group::Boolean:
            if (v.cls == C::Integer) return v.integer != 0;
            if (v.cls == C::Real) return v.real != 0;
            break;
        case Group::Date:
            if (v.cls == C::Text) {
                // Text that does not parse as a date falls through to ByStorage and comes back as
                // the text itself.
                if (auto d = ParseSqlDate(v.bytes)) return *d;
                break;
            }
            // Numbers in a date column are read as Julian day numbers.
            if (v.cls == C::Integer) return DateFromJulianDay(static_cast<double>(v.integer));
            if (v.cls == C::Real) return DateFromJulianDay(v.real);
            break;
        case Group::Text:
            if (v.cls == C::Integer || v.cls == C::Real) return TextOfNumber(v);
            break;
        case Group::Binary:
        case Group::None:
            break;
    }
    return ByStorage(v);
}

// Only blanks at the ends are trimmed. The accepted form is yyyy-mm-dd or yyyy/mm/dd, with the
// same separator both times. It may be followed by " " or "T" and hh:mm, then an optional ":ss",
// then an optional "." with at least one digit. Nothing may follow. The day is checked against the
// month's length.
std::optional<vb::Date> ParseSqlDate(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    size_t pos = 0;
    int y = 0, m = 0, d = 0, hh = 0, mi = 0, ss = 0;
    if (!Digits(s, pos, 4, y)) return std::nullopt;
    if (pos >= s.size() || (s[pos] != '-' && s[pos] != '/')) return std::nullopt;
    const char sep = s[pos++];
    if (!Digits(s, pos, 2, m) || pos >= s.size() || s[pos++] != sep || !Digits(s, pos, 2, d))
        return std::nullopt;
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > vb::DaysInMonth(y, m)) return std::nullopt;
    double fraction = 0;
    if (pos < s.size()) {
        if (s[pos] != ' ' && s[pos] != 'T') return std::nullopt;
        ++pos;
        if (!Digits(s, pos, 2, hh) || pos >= s.size() || s[pos++] != ':' || !Digits(s, pos, 2, mi))
            return std::nullopt;
        if (pos < s.size()) {
            if (s[pos++] != ':' || !Digits(s, pos, 2, ss)) return std::nullopt;
            if (pos < s.size()) {
                if (s[pos++] != '.') return std::nullopt;
                double scale = 0.1;
                size_t start = pos;
                // Each digit is worth a tenth of the one before. For example, ".25" gives 0.25 of
                // a second, which is added to the day as 0.25/86400.
                for (; pos < s.size() && s[pos] >= '0' && s[pos] <= '9'; ++pos, scale /= 10)
                    fraction += (s[pos] - '0') * scale;
                if (pos == start || pos != s.size()) return std::nullopt;
            }
        }
        // Ranges of the time parts are checked only when a time was given.
        if (hh > 23 || mi > 59 || ss > 59) return std::nullopt;
    }
    const double day = vb::DateSerial(y, m, d).serial;
    const double time = vb::TimeSerial(hh, mi, ss).serial + fraction / 86400.0;
    // Before day 0 the runtime keeps the time of day as a fraction counted away from zero.
    return vb::Date(day < 0 ? day - time : day + time);
}

// A value at exactly midnight is written as a date alone; otherwise the time is written to the
// second. Because no fraction of a second is written, a time read with a fraction comes back
// without it.
std::string FormatSqlDate(vb::Date d) {
    const vb::DateParts p = vb::Parts(d);
    char buf[32];
    if (p.hour == 0 && p.minute == 0 && p.second == 0)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.year, p.month, p.day);
    else
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour,
                      p.minute, p.second);
    return buf;
}

// Julian days begin at noon, hence the .5. For example, Julian day 2415019.5 gives serial 1.0,
// which is midnight of day 1.
vb::Date DateFromJulianDay(double jd) {
    // Julian day 2415018.5 is 1899-12-30 00:00, the runtime's day 0.
    return vb::Date(jd - 2415018.5);
}

}  // namespace ado
