// The Format function: number and date patterns.
#include "runtime/Format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "runtime/Conversion.h"
#include "runtime/DateTime.h"

namespace vb {
namespace {

using Kind = Variant::Kind;

std::string AsciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    return out;
}

// Calls f(index, literalText) for each literal piece (quoted text, an escaped character) and
// f(index, {}) for every other character, so that scanners never look inside literals.
template <class F>
void Scan(std::string_view p, F f) {
    for (size_t i = 0; i < p.size(); ++i) {
        if (p[i] == '"') {
            const size_t end = p.find('"', i + 1);
            const size_t stop = end == std::string_view::npos ? p.size() : end;
            f(i, std::optional<std::string_view>(p.substr(i + 1, stop - i - 1)));
            i = stop;
        } else if (p[i] == '\\' && i + 1 < p.size()) {
            f(i, std::optional<std::string_view>(p.substr(i + 1, 1)));
            ++i;
        } else {
            f(i, std::optional<std::string_view>());
        }
    }
}

std::vector<std::string_view> Sections(std::string_view p) {
    std::vector<std::string_view> out;
    size_t start = 0;
    Scan(p, [&](size_t i, std::optional<std::string_view> lit) {
        if (!lit && p[i] == ';') {
            out.push_back(p.substr(start, i - start));
            start = i + 1;
        }
    });
    out.push_back(p.substr(start));
    return out;
}

bool IsDateLetter(char c) {
    switch (c | 0x20) {
        case 'y':
        case 'm':
        case 'd':
        case 'h':
        case 'n':
        case 's':
        case 'w':
        case 'q':
            return true;
        default:
            return false;
    }
}

// A section with digit placeholders is a number pattern; one with date letters (and none) a date pattern.
bool IsDatePattern(std::string_view section) {
    bool digits = false, dateLetters = false;
    Scan(section, [&](size_t i, std::optional<std::string_view> lit) {
        if (lit) return;
        digits |= section[i] == '0' || section[i] == '#';
        dateLetters |= IsDateLetter(section[i]);
    });
    return dateLetters && !digits;
}

// ---- numbers

struct NumberToken {
    bool digit = false;
    char placeholder = 0;  // '0' or '#'
    std::string literal;
};

struct NumberPattern {
    std::vector<NumberToken> intPart, fracPart;
    bool point = false;
    bool group = false;
    int thousands = 0;  // divisions by 1000
    int percent = 0;
    // Worked out once from the above: what the value is multiplied by, the fraction placeholders (all, and
    // up to the last "0"), the integer digits always shown, and the integer placeholders (the leftmost one's
    // index, intPart.size() when there is none).
    double factor = 1;
    size_t decimals = 0, minDecimals = 0, minWhole = 0;
    size_t leftmost = 0, intDigits = 0;
};

NumberPattern ParseNumberPattern(std::string_view section) {
    NumberPattern p;
    std::vector<size_t> commas;  // positions in intPart where a comma stood
    const auto literal = [&](std::string_view text) {
        auto& part = p.point ? p.fracPart : p.intPart;
        if (!part.empty() && !part.back().digit) {
            part.back().literal += text;
        } else {
            part.push_back({false, 0, std::string(text)});
        }
    };
    Scan(section, [&](size_t i, std::optional<std::string_view> lit) {
        if (lit) return literal(*lit);
        const char c = section[i];
        if (c == '0' || c == '#') {
            (p.point ? p.fracPart : p.intPart).push_back({true, c, {}});
        } else if (c == '.' && !p.point) {
            p.point = true;
        } else if (c == ',') {
            if (!p.point)
                commas.push_back(p.intPart.size());
            else
                ++p.thousands;
        } else {
            if (c == '%') ++p.percent;
            literal(section.substr(i, 1));
        }
    });
    // A comma between digit placeholders groups thousands; one after the last divides by 1000.
    size_t lastDigit = 0;
    for (size_t k = 0; k < p.intPart.size(); ++k)
        if (p.intPart[k].digit) lastDigit = k + 1;
    for (size_t at : commas) {
        if (at > 0 && at < lastDigit)
            p.group = true;
        else if (at >= lastDigit && lastDigit > 0)
            ++p.thousands;
    }
    p.factor = std::pow(100.0, p.percent) / std::pow(1000.0, p.thousands);
    for (const auto& t : p.fracPart)
        if (t.digit && (++p.decimals, t.placeholder == '0')) p.minDecimals = p.decimals;
    bool zeroSeen = false;
    for (const auto& t : p.intPart) {
        zeroSeen |= t.digit && t.placeholder == '0';
        p.minWhole += t.digit && zeroSeen;
        p.intDigits += t.digit;
    }
    p.leftmost = p.intPart.size();
    for (size_t k = 0; k < p.intPart.size(); ++k)
        if (p.intPart[k].digit) {
            p.leftmost = k;
            break;
        }
    return p;
}

// The digits of x >= 0 rounded half away from zero to `decimals` places, from its 15 significant digits, into
// s: the integer digits without leading zeros (none for zero), then exactly `decimals` fraction digits.
// Returns the number of integer digits.
size_t RoundedDigits(double x, size_t decimals, std::string& s) {
    s.clear();
    if (x != 0) {
        char buf[64];
        const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 14);
        const std::string_view t(buf, static_cast<size_t>(res.ptr - buf));  // d.dddddddddddddde+XX
        const size_t e = t.find('e');
        char digits[32];
        size_t count = 0;
        digits[count++] = t[0];
        for (size_t i = 2; i < e; ++i) digits[count++] = t[i];
        long long exponent = 0;
        for (size_t i = e + 2; i < t.size(); ++i) exponent = exponent * 10 + (t[i] - '0');
        if (t[e + 1] == '-') exponent = -exponent;
        const long long keep = exponent + 1 + static_cast<long long>(decimals);
        if (keep >= static_cast<long long>(count)) {
            s.append(digits, count);
            s.append(static_cast<size_t>(keep) - count, '0');
        } else if (keep >= 0) {
            s.append(digits, static_cast<size_t>(keep));
            if (digits[keep] >= '5') {
                size_t k = s.size();
                while (k > 0 && s[k - 1] == '9') s[--k] = '0';
                if (k == 0)
                    s.insert(s.begin(), '1');
                else
                    ++s[k - 1];
            }
        }
    }
    if (s.size() < decimals) s.insert(0, decimals - s.size(), '0');
    const size_t whole = s.size() - decimals;
    const size_t zeros = std::min(s.find_first_not_of('0'), whole);
    s.erase(0, zeros);
    return whole - zeros;
}

// x >= 0 written by the pattern after out, with a minus sign first when minus is set and the digits shown
// do not all round to zero.
void RenderNumber(double x, const NumberPattern& p, bool minus, std::string& out) {
    x *= p.factor;
    thread_local std::string digits;
    const size_t wholeSize = RoundedDigits(x, p.decimals, digits);
    const std::string_view frac = std::string_view(digits).substr(wholeSize);
    const bool allZero = wholeSize == 0 && frac.find_first_not_of('0') == std::string_view::npos;
    if (minus && !allZero) out += '-';
    // The integer digits, padded with zeros to the digits always shown.
    const size_t pad = p.minWhole > wholeSize ? p.minWhole - wholeSize : 0;
    const size_t count = pad + wholeSize;
    const auto digitAt = [&](size_t j) { return j < pad ? '0' : digits[j - pad]; };
    // Digit j with its thousands separator.
    const auto unit = [&](size_t j) {
        out += digitAt(j);
        const size_t fromRight = count - 1 - j;
        if (p.group && fromRight > 0 && fromRight % 3 == 0) out += ',';
    };
    // Integer placeholders take digits from the right, one each; the leftmost one takes all that remain.
    // With m placeholders after the leftmost, the i-th of them shows digit count - m + i (when there is one)
    // and the leftmost digits 0 up to count - m.
    const long long start =
        static_cast<long long>(count) - static_cast<long long>(p.intDigits > 0 ? p.intDigits - 1 : 0);
    long long next = start;
    for (size_t k = 0; k < p.intPart.size(); ++k) {
        const auto& t = p.intPart[k];
        if (!t.digit) {
            out += t.literal;
        } else if (k == p.leftmost) {
            for (long long j = 0; j < start; ++j) unit(static_cast<size_t>(j));
        } else {
            if (next >= 0) unit(static_cast<size_t>(next));
            ++next;
        }
    }
    if (p.leftmost == p.intPart.size())
        for (size_t j = 0; j < count; ++j) unit(j);  // no integer placeholders
    if (p.point) out += '.';
    const size_t shown = std::max(p.minDecimals, frac.find_last_not_of('0') + 1);
    size_t d = 0;
    for (const auto& t : p.fracPart) {
        if (!t.digit) {
            out += t.literal;
        } else if (d < shown && d < frac.size()) {
            out += frac[d++];
        }
    }
}

// ---- dates

constexpr std::array<const char*, 12> kMonthNames{"一月", "二月", "三月", "四月", "五月",   "六月",
                                                  "七月", "八月", "九月", "十月", "十一月", "十二月"};
constexpr std::array<const char*, 7> kDayNames{"星期日", "星期一", "星期二", "星期三",
                                               "星期四", "星期五", "星期六"};
constexpr std::array<const char*, 7> kDayShortNames{"周日", "周一", "周二", "周三", "周四", "周五", "周六"};

struct DateToken {
    char letter = 0;  // y m d h n s w q, 'a' for an AM/PM marker, 0 for literal text
    size_t count = 0;
    std::string text;  // literal text, or the marker's two spellings "AM" "PM"
};

std::vector<DateToken> ParseDatePattern(std::string_view section) {
    std::vector<DateToken> tokens;
    const auto literal = [&](std::string_view text) {
        if (tokens.empty() || tokens.back().letter != 0) tokens.push_back({});
        tokens.back().text += text;
    };
    size_t skipTo = 0;
    Scan(section, [&](size_t i, std::optional<std::string_view> lit) {
        if (i < skipTo) return;
        if (lit) return literal(*lit);
        for (std::string_view marker : {"AM/PM", "am/pm", "A/P", "a/p"}) {
            if (section.substr(i, marker.size()) != marker) continue;
            const size_t half = marker.size() / 2;
            tokens.push_back(
                {'a', 0, std::string(marker.substr(0, half)) + std::string(marker.substr(half + 1))});
            skipTo = i + marker.size();
            return;
        }
        const char c = static_cast<char>(section[i] | 0x20);
        if (!IsDateLetter(section[i])) return literal(section.substr(i, 1));
        if (!tokens.empty() && tokens.back().letter == c && i > 0 && (section[i - 1] | 0x20) == c) {
            ++tokens.back().count;
        } else {
            tokens.push_back({c, 1, {}});
        }
    });
    // "m" right after an hour or right before a second is minutes.
    for (size_t k = 0; k < tokens.size(); ++k) {
        if (tokens[k].letter != 'm' || tokens[k].count > 2) continue;
        const DateToken* prev = nullptr;
        const DateToken* next = nullptr;
        for (size_t j = k; j-- > 0;)
            if (tokens[j].letter) {
                prev = &tokens[j];
                break;
            }
        for (size_t j = k + 1; j < tokens.size(); ++j)
            if (tokens[j].letter) {
                next = &tokens[j];
                break;
            }
        if ((prev && prev->letter == 'h') || (next && next->letter == 's')) tokens[k].letter = 'n';
    }
    return tokens;
}

std::string Padded(int n, size_t width) {
    char buf[16];
    if (n < 0) {
        std::snprintf(buf, sizeof buf, "%0*d", static_cast<int>(width), n);
        return buf;
    }
    // The digits, with zeros before them up to the width.
    const auto res = std::to_chars(buf, buf + sizeof buf, n);
    const size_t length = static_cast<size_t>(res.ptr - buf);
    std::string out(width > length ? width - length : 0, '0');
    out.append(buf, length);
    return out;
}

std::string FormatDate(Date date, const std::vector<DateToken>& tokens) {
    const DateParts p = Parts(date);
    bool twelveHour = false;
    for (const auto& t : tokens) twelveHour |= t.letter == 'a';
    const Date jan1 = DateSerial(p.year, 1, 1);
    const Date day = DateSerial(p.year, p.month, p.day);
    std::string out;
    for (const auto& t : tokens) {
        const size_t n = t.count;
        switch (t.letter) {
            case 0:
                out += t.text;
                break;
            case 'y':
                if (n == 1)
                    out += std::to_string(DateDiff("d", jan1, day) + 1);
                else if (n == 2)
                    out += Padded(p.year % 100, 2);
                else
                    out += Padded(p.year, 4);
                break;
            case 'q':
                out += std::to_string((p.month - 1) / 3 + 1);
                break;
            case 'm':
                if (n <= 2)
                    out += Padded(p.month, n);
                else if (n == 3)
                    out += std::to_string(p.month) + "月";
                else
                    out += kMonthNames[static_cast<size_t>(p.month - 1)];
                break;
            case 'd':
                if (n <= 2)
                    out += Padded(p.day, n);
                else if (n == 3)
                    out += kDayShortNames[static_cast<size_t>(Weekday(day) - 1)];
                else if (n == 4)
                    out += kDayNames[static_cast<size_t>(Weekday(day) - 1)];
                else
                    out += FormatDate(day, ParseDatePattern(n == 5 ? "yyyy-mm-dd" : "yyyy年m月d日"));
                break;
            case 'w':
                out += std::to_string(n == 1 ? Weekday(day) : DateDiff("ww", jan1, day) + 1);
                break;
            case 'h':
                out += Padded(twelveHour ? (p.hour + 11) % 12 + 1 : p.hour, std::min<size_t>(n, 2));
                break;
            case 'n':
                out += Padded(p.minute, std::min<size_t>(n, 2));
                break;
            case 's':
                out += Padded(p.second, std::min<size_t>(n, 2));
                break;
            case 'a': {
                const size_t half = t.text.size() / 2;
                out += p.hour < 12 ? t.text.substr(0, half) : t.text.substr(half);
                break;
            }
        }
    }
    return out;
}

// A pattern as parsed once: the sections of the text its name stands for, each a date pattern or a number
// pattern. Reports and the chart write thousands of values by the same few patterns.
struct NumberSections {
    std::string text;  // the sections' text
    std::vector<std::string_view> sections;
    std::vector<char> date;                     // per section
    std::vector<NumberPattern> numbers;         // per section; empty for a date section
    std::vector<std::vector<DateToken>> dates;  // per section; empty for a number section
};

std::string FormatNumber(double v, const NumberSections& p) {
    const auto& sections = p.sections;
    size_t index = 0;
    bool minus = false;
    if (v < 0) {
        if (sections.size() >= 2 && !sections[1].empty())
            index = 1;
        else
            minus = true;
    } else if (v == 0 && sections.size() >= 3 && !sections[2].empty()) {
        index = 2;
    }
    if (p.date[index]) return FormatDate(CDate(v), p.dates[index]);
    std::string out;
    RenderNumber(std::fabs(v), p.numbers[index], minus, out);
    return out;
}

void Parse(NumberSections& p) {
    p.sections = Sections(p.text);
    for (const std::string_view section : p.sections) {
        p.date.push_back(IsDatePattern(section));
        p.numbers.push_back(p.date.back() ? NumberPattern{} : ParseNumberPattern(section));
        p.dates.push_back(p.date.back() ? ParseDatePattern(section) : std::vector<DateToken>{});
    }
}

std::string FormatNumber(double v, std::string_view pattern) {
    NumberSections p{std::string(pattern), {}, {}, {}, {}};
    Parse(p);
    return FormatNumber(v, p);
}

// ---- named patterns

enum class Named { None, GeneralNumber, GeneralDate, YesNo, TrueFalse, OnOff };

struct NamedPattern {
    Named kind = Named::None;
    std::string pattern;
};

// A pattern as given, what it names, and its sections parsed.
struct ParsedPattern {
    std::string given;
    Named kind = Named::None;
    NumberSections number;
};

NamedPattern Resolve(std::string_view pattern) {
    const std::string name = AsciiLower(pattern);
    if (name == "general number") return {Named::GeneralNumber, {}};
    if (name == "general date") return {Named::GeneralDate, {}};
    if (name == "yes/no") return {Named::YesNo, {}};
    if (name == "true/false") return {Named::TrueFalse, {}};
    if (name == "on/off") return {Named::OnOff, {}};
    if (name == "currency") return {Named::None, "\u00A5#,##0.00;\u00A5-#,##0.00"};
    if (name == "fixed") return {Named::None, "0.00"};
    if (name == "standard") return {Named::None, "#,##0.00"};
    if (name == "percent") return {Named::None, "0.00%"};
    if (name == "long date") return {Named::None, "yyyy年m月d日"};
    if (name == "short date") return {Named::None, "yyyy-mm-dd"};
    if (name == "long time") return {Named::None, "hh:mm:ss"};
    if (name == "medium time") return {Named::None, "hh:mm AM/PM"};
    if (name == "short time") return {Named::None, "hh:mm"};
    return {Named::None, std::string(pattern)};
}

// The pattern parsed, from the last few patterns used on this thread.
std::shared_ptr<const ParsedPattern> ParsedOf(std::string_view pattern) {
    constexpr size_t kKept = 16;
    thread_local std::vector<std::shared_ptr<const ParsedPattern>> kept;
    thread_local size_t replace = 0;
    for (const auto& p : kept)
        if (p->given == pattern) return p;
    auto p = std::make_shared<ParsedPattern>();
    p->given = std::string(pattern);
    NamedPattern named = Resolve(pattern);
    p->kind = named.kind;
    p->number.text = std::move(named.pattern);
    Parse(p->number);
    if (kept.size() < kKept) {
        kept.push_back(p);
    } else {
        kept[replace] = p;
        replace = (replace + 1) % kKept;
    }
    return p;
}

std::string FormatAsNumber(double v, const ParsedPattern& named) {
    switch (named.kind) {
        case Named::YesNo:
            return v != 0 ? "Yes" : "No";
        case Named::TrueFalse:
            return v != 0 ? "True" : "False";
        case Named::OnOff:
            return v != 0 ? "On" : "Off";
        case Named::GeneralDate:
            return DateText(CDate(v));
        case Named::GeneralNumber:
            return CStr(v);
        case Named::None:
            return named.number.text.empty() ? CStr(v) : FormatNumber(v, named.number);
    }
    return CStr(v);
}

std::string FormatAsDate(Date d, const ParsedPattern& named) {
    if (named.kind == Named::GeneralDate || (named.kind == Named::None && named.number.text.empty()))
        return DateText(d);
    if (named.kind == Named::None && named.number.date[0]) return FormatDate(d, named.number.dates[0]);
    return FormatAsNumber(d.serial, named);
}

}  // namespace

std::string Format(const Variant& value, std::string_view pattern) {
    const std::shared_ptr<const ParsedPattern> parsed = ParsedOf(pattern);
    const ParsedPattern& named = *parsed;
    switch (value.kind()) {
        case Kind::Null: {
            const auto sections = Sections(pattern);
            return sections.size() >= 4 ? FormatNumber(0, sections[3]) : std::string();
        }
        case Kind::Empty:
            return pattern.empty() ? std::string() : FormatAsNumber(0, named);
        case Kind::Boolean:
            if (pattern.empty()) return CStr(value);
            return FormatAsNumber(value.asBool() ? -1 : 0, named);
        case Kind::Integer:
        case Kind::Long:
        case Kind::Double:
            return FormatAsNumber(CDbl(value), named);
        case Kind::Date:
            return FormatAsDate(value.asDate(), named);
        case Kind::String: {
            const std::string& s = value.asString();
            if (pattern.empty()) return s;
            if (IsNumeric(value)) return FormatAsNumber(CDbl(value), named);
            if (const auto d = ParseDate(s)) return FormatAsDate(*d, named);
            return s;
        }
        default:
            Raise(ErrNum::TypeMismatch);
    }
}

}  // namespace vb
