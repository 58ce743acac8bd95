// SQL functions that translated T-SQL calls: the is-date test, conversion to a date and date arithmetic.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "ado/FieldType.h"
#include "ado/Sqlite.h"
#include "runtime/DateTime.h"
#include "runtime/Error.h"

namespace ado::detail {
namespace {

std::string_view TextArg(sqlite3_value* v) {
    return {reinterpret_cast<const char*>(sqlite3_value_text(v)),
            static_cast<size_t>(sqlite3_value_bytes(v))};
}

constexpr const char* kNotADate = "Conversion failed when converting date and/or time from character string.";
constexpr const char* kDateOverflow =
    "Arithmetic overflow error converting expression to data type datetime.";

// The server's date range, as the runtime's serial days: 1753-01-01 up to the end of 9999-12-31.
constexpr double kFirstServerDay = -53688;
constexpr double kEndServerDay = 2958466;

// A value the server would take as a date: a date text (also "YYYYMMDD"), or a number of days since
// 1900-01-01 inside the server's date range. `overflow` tells a number outside it (the server's arithmetic
// overflow) from a text that is no date.
std::optional<vb::Date> DateOf(sqlite3_value* v, bool* overflow = nullptr) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT: {
            const double serial = sqlite3_value_double(v) + 2;  // 1900-01-01 is the runtime's day 2
            if (serial >= kFirstServerDay && serial < kEndServerDay) return vb::Date(serial);
            if (overflow) *overflow = true;
            return std::nullopt;
        }
        case SQLITE_TEXT: {
            const std::string_view text = TextArg(v);
            if (auto d = ParseSqlDate(text)) return d;
            if (auto d = vb::ParseDate(text)) return d;
            if (text.size() == 8 && text.find_first_not_of("0123456789") == std::string_view::npos) {
                const std::string compact = std::string(text.substr(0, 4)) + "-" +
                                            std::string(text.substr(4, 2)) + "-" +
                                            std::string(text.substr(6, 2));
                return ParseSqlDate(compact);
            }
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

void ResultDate(sqlite3_context* ctx, vb::Date d) {
    const std::string text = FormatSqlDate(d);
    sqlite3_result_text(ctx, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// The runtime's interval letters for the server's date parts ("day", "dd", "d" -> "d").
std::optional<std::string> Interval(std::string_view part) {
    static const std::pair<std::string_view, std::string_view> kParts[] = {
        {"year", "yyyy"}, {"yy", "yyyy"}, {"yyyy", "yyyy"}, {"quarter", "q"}, {"qq", "q"},
        {"q", "q"},       {"month", "m"}, {"mm", "m"},      {"m", "m"},       {"dayofyear", "y"},
        {"dy", "y"},      {"y", "y"},     {"day", "d"},     {"dd", "d"},      {"d", "d"},
        {"week", "ww"},   {"wk", "ww"},   {"ww", "ww"},     {"weekday", "w"}, {"dw", "w"},
        {"hour", "h"},    {"hh", "h"},    {"minute", "n"},  {"mi", "n"},      {"n", "n"},
        {"second", "s"},  {"ss", "s"},    {"s", "s"},
    };
    for (const auto& [name, interval] : kParts)
        if (name == part) return std::string(interval);
    return std::nullopt;
}

// Errors of the runtime's date functions (a result outside the date range) become SQL errors.
template <class F>
void Guarded(sqlite3_context* ctx, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void IsDate(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_result_int(ctx, sqlite3_value_type(argv[0]) == SQLITE_TEXT && DateOf(argv[0]) ? 1 : 0);
}

void ToDate(sqlite3_context* ctx, sqlite3_value** argv, bool dateOnly) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    bool overflow = false;
    const auto d = DateOf(argv[0], &overflow);
    if (!d) return sqlite3_result_error(ctx, overflow ? kDateOverflow : kNotADate, -1);
    ResultDate(ctx, dateOnly ? vb::Date(std::floor(d->serial)) : *d);
}

void ToDateTime(sqlite3_context* ctx, int, sqlite3_value** argv) {
    ToDate(ctx, argv, false);
}
void ToDateOnly(sqlite3_context* ctx, int, sqlite3_value** argv) {
    ToDate(ctx, argv, true);
}

// tsql_datetext(value, style): a date written in one of the server's styles; other values as text.
void DateText(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    const auto d = DateOf(argv[0]);
    if (!d) return sqlite3_result_value(ctx, argv[0]);
    const vb::DateParts p = vb::Parts(*d);
    char buf[32];
    switch (sqlite3_value_int(argv[1])) {
        case 23:
            std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.year, p.month, p.day);
            break;
        case 102:
            std::snprintf(buf, sizeof buf, "%04d.%02d.%02d", p.year, p.month, p.day);
            break;
        case 111:
            std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", p.year, p.month, p.day);
            break;
        case 112:
            std::snprintf(buf, sizeof buf, "%04d%02d%02d", p.year, p.month, p.day);
            break;
        case 108:
            std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", p.hour, p.minute, p.second);
            break;
        default:  // 120 and the rest: ODBC canonical
            std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour,
                          p.minute, p.second);
            break;
    }
    sqlite3_result_text(ctx, buf, -1, SQLITE_TRANSIENT);
}

void DateAdd(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto interval = Interval(TextArg(argv[0]));
    if (!interval) return sqlite3_result_error(ctx, "DATEADD: unknown date part", -1);
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL || sqlite3_value_type(argv[2]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    bool overflow = false;
    const auto d = DateOf(argv[2], &overflow);
    if (!d) return sqlite3_result_error(ctx, overflow ? kDateOverflow : kNotADate, -1);
    try {
        const vb::Date sum = vb::DateAdd(*interval, sqlite3_value_double(argv[1]), *d);
        if (!(sum.serial >= kFirstServerDay && sum.serial < kEndServerDay))
            throw vb::Error(vb::ErrNum::Overflow);
        ResultDate(ctx, sum);
    } catch (const vb::Error&) {
        sqlite3_result_error(ctx, "Adding a value to a 'datetime' column caused an overflow.", -1);
    }
}

void DateDiff(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto interval = Interval(TextArg(argv[0]));
    if (!interval) return sqlite3_result_error(ctx, "DATEDIFF: unknown date part", -1);
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL || sqlite3_value_type(argv[2]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    bool overflow = false;
    const auto a = DateOf(argv[1], &overflow);
    const auto b = DateOf(argv[2], &overflow);
    if (!a || !b) return sqlite3_result_error(ctx, overflow ? kDateOverflow : kNotADate, -1);
    Guarded(ctx, [&] { sqlite3_result_int(ctx, vb::DateDiff(*interval, *a, *b)); });
}

// tsql_add(a, b): the server's "+" where a text literal takes part: two texts are joined, anything else is
// added as numbers (a text that is no number cannot be, as on the server).
void Add(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && sqlite3_value_type(argv[1]) == SQLITE_TEXT) {
        std::string joined(TextArg(argv[0]));
        joined += TextArg(argv[1]);
        return sqlite3_result_text(ctx, joined.data(), static_cast<int>(joined.size()), SQLITE_TRANSIENT);
    }
    for (int i = 0; i < 2; ++i) {
        const int type = sqlite3_value_numeric_type(argv[i]);
        if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) {
            const std::string text(TextArg(argv[i]));
            return sqlite3_result_error(
                ctx, ("Conversion failed when converting the value '" + text + "' to a number.").c_str(), -1);
        }
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
        int64_t sum = 0;
        if (!__builtin_add_overflow(sqlite3_value_int64(argv[0]), sqlite3_value_int64(argv[1]), &sum))
            return sqlite3_result_int64(ctx, sum);
    }
    sqlite3_result_double(ctx, sqlite3_value_double(argv[0]) + sqlite3_value_double(argv[1]));
}

// tsql_stored(value, affinity): the value as a column of that affinity holds it ('I' integer, 'N' numeric,
// 'R' real, 'T' text; anything else keeps it): what a temporary table read in place of its filling (see
// TranslateTSql) would have given. Numbers become texts in a text column; a text that is a number becomes
// one in a numeric column, a whole real number an integer (but in a real column).
void Stored(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    const unsigned char* affinity = sqlite3_value_text(argv[1]);
    const char a = affinity ? static_cast<char>(affinity[0]) : '\0';
    int type = sqlite3_value_type(v);
    if (a == 'T') {
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
            return sqlite3_result_text(ctx, reinterpret_cast<const char*>(sqlite3_value_text(v)), -1,
                                       SQLITE_TRANSIENT);
        return sqlite3_result_value(ctx, v);
    }
    if (a != 'I' && a != 'N' && a != 'R') return sqlite3_result_value(ctx, v);
    if (type == SQLITE_TEXT) type = sqlite3_value_numeric_type(v);
    if (type == SQLITE_FLOAT && a != 'R') {
        const double d = sqlite3_value_double(v);
        // As the engine's own test: exactly whole and strictly inside the 64-bit range.
        if (d > -9223372036854775808.0 && d < 9223372036854775808.0) {
            const auto whole = static_cast<int64_t>(d);
            if (static_cast<double>(whole) == d && whole > INT64_MIN && whole < INT64_MAX)
                return sqlite3_result_int64(ctx, whole);
        }
    }
    if (type == SQLITE_INTEGER && a == 'R') return sqlite3_result_double(ctx, sqlite3_value_double(v));
    sqlite3_result_value(ctx, v);
}

// tsql_not_null(table, column): the failure of a null in a NOT NULL column of a temporary table read in
// place of its filling.
void NotNull(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const std::string message = std::string("NOT NULL constraint failed: ") + std::string(TextArg(argv[0])) +
                                "." + std::string(TextArg(argv[1]));
    sqlite3_result_error(ctx, message.c_str(), -1);
}

}  // namespace

void RegisterFunctions(sqlite3* db) {
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(db, "isdate", 1, flags, nullptr, IsDate, nullptr, nullptr);
    sqlite3_create_function(db, "tsql_datetime", 1, flags, nullptr, ToDateTime, nullptr, nullptr);
    sqlite3_create_function(db, "tsql_date", 1, flags, nullptr, ToDateOnly, nullptr, nullptr);
    sqlite3_create_function(db, "tsql_datetext", 2, flags, nullptr, DateText, nullptr, nullptr);
    sqlite3_create_function(db, "tsql_dateadd", 3, flags, nullptr, DateAdd, nullptr, nullptr);
    sqlite3_create_function(db, "tsql_add", 2, flags, nullptr, Add, nullptr, nullptr);
    sqlite3_create_function(db, "tsql_datediff", 3, flags, nullptr, DateDiff, nullptr, nullptr);
    sqlite3_create_function(db, "tsql_stored", 2, flags, nullptr, Stored, nullptr, nullptr);
    // Never worked out ahead as a constant: it fails wherever it runs.
    sqlite3_create_function(db, "tsql_not_null", 2, SQLITE_UTF8, nullptr, NotNull, nullptr, nullptr);
}

}  // namespace ado::detail
