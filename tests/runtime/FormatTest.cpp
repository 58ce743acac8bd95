// Format patterns for numbers and dates, and the board's format-and-back round trip.
#include <gtest/gtest.h>

#include "runtime/Conversion.h"
#include "runtime/DateTime.h"
#include "runtime/Format.h"

namespace vb {
namespace {

// The same helper as in the date tests: a whole day serial plus seconds into that day.
Date At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return DateFromDay(static_cast<int64_t>(DateSerial(y, mo, d).serial), h * 3600 + mi * 60 + s);
}

// Rounding is half away from zero, judged on the value's 15-significant-digit form, so 2.675 and
// 1.005 round up although their binary values lie just below the half. 8.5 gives 9 and -2.5 gives
// -3. "#" drops unneeded digits (".5", "5."), a trailing comma divides by 1000, and % multiplies
// by 100. Quoted and backslash-escaped characters are literal. Sections split by ; pick positive,
// negative and zero, and an empty negative section falls back to the first with a minus.
TEST(Format, NumberPatterns) {
    struct Case {
        Variant value;
        const char* pattern;
        const char* out;
    };
    const Case cases[] = {
        {1234.567, "#,##0.00", "1,234.57"},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {-1234.567, "#,##0.00", "-1,234.57"},
        {0.0, "#,##0.00", "0.00"},
        {0.005, "#,##0.00", "0.01"},  // half away from zero
        {-0.005, "#,##0.00", "-0.01"},
        {-0.004, "#,##0.00", "0.00"},  // no minus on a zero
        {2.675, "0.00", "2.68"},       // decided on 15 digits, not on the binary value
        {1.005, "0.00", "1.01"},
        {999.995, "#,##0.00", "1,000.00"},
        {123.0, "#,##0.00", "123.00"},
        {2026, "0000", "2026"},
        {Integer(9), "0000", "0009"},
        {12345, "0000", "12345"},
        {9, "0", "9"},
        {9.5, "0", "10"},
        {8.5, "0", "9"},
        {-2.5, "0", "-3"},
        {0.5, "0", "1"},
        {0.4, "0", "0"},
        {3.14159, "0.00", "3.14"},
        {5, "0.00", "5.00"},
        {0.5, "#.##", ".5"},
        {5, "#.##", "5."},
        {1.5, "0.0#", "1.5"},
        {1.567, "0.0#", "1.57"},
        {0.256, "0%", "26%"},
        {0.25, "0.00%", "25.00%"},
        {1234567, "#,##0,", "1,235"},
        {12.5, ".00", "12.50"},
        {5551234, "000-0000", "555-1234"},
        {42, "\"No. \"0", "No. 42"},
        {42, "\\#0", "#42"},
        {-5, "0;(0)", "(5)"},
        {0, "0;(0);\"zero\"", "zero"},
        {-5, "0;;\"zero\"", "-5"},
        {1e20, "0", "100000000000000000000"},
        {true, "0", "-1"},
        {Variant(), "0.00", "0.00"},
        {"1,234.5", "#,##0.00", "1,234.50"},
        {"abc", "0.00", "abc"},
        {12.5, "", "12.5"},
        {1234.5, "Standard", "1,234.50"},
        {3, "Fixed", "3.00"},
        {0.5, "Percent", "50.00%"},
        {0, "Yes/No", "No"},
        {-1, "True/False", "True"},
        {12.5, "General Number", "12.5"},
    };
    // Non-numeric strings pass through unchanged, numeric strings are converted first, Empty
    // formats as 0 and True as -1; each failing row names its value and pattern.
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.value, c.pattern), c.out) << c.value << " with " << c.pattern;
    // Null gives empty text unless a fourth section exists, which is then used for Null. Empty
    // with no pattern gives empty text as well.
    EXPECT_EQ(Format(Null, "0"), "");
    EXPECT_EQ(Format(Null, "0;0;0;\"n/a\""), "n/a");
    EXPECT_EQ(Format(Variant()), "");
}

TEST(Format, BoardRoundTripKeepsTwoDecimals) {
    struct Case {
        double in, out;
    };
    const Case cases[] = {
        {1234.567, 1234.57}, {0.005, 0.01}, {-98765.4321, -98765.43}, {1e9 / 3, 333333333.33}, {0, 0}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(CDbl(Format(c.in, "#,##0.00")), c.out) << c.in;
}

// In date patterns, m right after h means minutes, and n always means minutes. AM/PM switches to a
// 12-hour clock and keeps its letter case, so 00:30 becomes 12:30 am. y is the day of the year
// (Feb 3 is 34), w the weekday with Sunday as 1 (Tuesday is 3), and q the quarter. Day and month
// names come out in Chinese, and named date formats are year-first.
TEST(Format, DatePatterns) {
    const Date d = At(2026, 2, 3, 14, 5, 9);
    struct Case {
        Variant value;
        const char* pattern;
        const char* out;
    };
    const Case cases[] = {
        {d, "yyyy-mm-dd", "2026-02-03"},
        {d, "YYYY-MM-DD", "2026-02-03"},
        {d, "yyyy-mm-dd hh:mm:ss", "2026-02-03 14:05:09"},
        {d, "yyyy/m/d h:n:s", "2026/2/3 14:5:9"},
        {d, "yy-mm", "26-02"},
        {d, "hh:mm AM/PM", "02:05 PM"},
        {At(2026, 2, 3, 0, 30), "h:mm am/pm", "12:30 am"},
        {d, "q", "1"},
        {d, "y", "34"},
        {d, "w", "3"},
        {d, "dddd", "星期二"},
        {d, "mmmm", "二月"},
        {d, "yyyy\"年\"m\"月\"", "2026年2月"},
        {d, "yyyy年m月d日", "2026年2月3日"},
        {d, "Short Date", "2026-02-03"},
        {d, "Long Date", "2026年2月3日"},
        {d, "Long Time", "14:05:09"},
        {d, "", "2026-02-03 14:05:09"},
        {"2026-1-5", "yyyy-mm-dd", "2026-01-05"},
        {46053, "yyyy-mm-dd", "2026-01-31"},
        {Variant(), "yyyy-mm-dd", "1899-12-30"},
        {At(2026, 1, 31), "0", "46053"},
        {"not a date", "yyyy-mm-dd", "not a date"},
    };
    // Numbers and numeric strings are read as serials under a date pattern (46053 is 2026-01-31),
    // and Empty as serial 0, 1899-12-30. A Date under "0" prints its serial, and a non-date string
    // is returned unchanged.
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.value, c.pattern), c.out) << c.value << " with " << c.pattern;
}

// Thousands of values through every kind of number pattern, pinned by a hash of all the texts: Format is
// tuned for speed (patterns parsed once, digits written in place), and no text may change by a character.
TEST(Format, ManyNumbersThroughManyPatternsKeepTheirTexts) {
    // Besides the usual section kinds, the patterns include edge forms: a lone "," or ".", "%%", a
    // quoted ";", exponent markers, date patterns applied to numbers, and named formats. Both the
    // number and date paths of Format are reached.
    const char* patterns[] = {"#,##0.00", "#,##0", "#,##0.##", "0.00", "0", "0.0#", "#.##", ".00", "0%",
                              "0.00%", "#,##0,", "#,##0,,.0", "0000", "000-0000", "\"No. \"#,##0.00",
                              "\\#0", "0;(0)", "#,##0.00;-#,##0.00;\"zero\"", "0;;\"z\"", "Standard", "Fixed",
                              "Percent", "Currency", "General Number", "Yes/No", "", "#", "##", "0#,#0.0#0",
                              "#,##0.00 元", "yyyy-mm-dd", "0.##E", "#,#", "0,0", "#,##0.00,", ",", "0.0,",
                              "%%", "\"a;b\"0;x", ".", "##0.0#;(##0.0#);-", "0.00E+00", "#0#.#0#", "0000.0000",
                              "#,##0;;;\"null\"", "0.000000000000000000000", "-#", "On/Off", "True/False",
                              "General Date", "hh:mm", "0\\.0"};
    // The fixed values sit on rounding edges (halves, 0.004, 999.995) and at extreme magnitudes
    // (1e20, 1e-10). Float sums such as 0.1 + 0.2 carry binary noise.
    std::vector<double> values = {0, 1, -1, 0.5, -0.5, 0.005, -0.005, 0.004, 2.675, 1.005, 999.995, 9.5, 8.5,
                                  1234.567, -1234.567, 1234567.891, 1e15, 1e20, -1e20, 1e-10, 123456789012.345,
                                  0.1 + 0.2, 1.0 / 3, 2.0 / 3, 99999.999, 4.35, 0.045, 45054.25};
    // Generated values alternate sign with i (odd i positive) and scale i by 37.123456789; every
    // fifth i is also multiplied by 1000. So i=2 gives -74.246913578 and i=5 gives 185617.283945.
    for (int i = 1; i < 400; ++i) values.push_back((i % 2 ? 1 : -1) * (i * 37.123456789) * (i % 5 ? 1 : 1000.0));
    // The hash starts from a fixed seed and, for each byte, xors the byte in and multiplies by a
    // fixed odd constant, wrapping at 2^64. A single changed character anywhere in any text
    // changes the final value.
    uint64_t hash = 1469598103934665603ull;
    std::string sample;
    for (const char* pattern : patterns)
        for (double v : values) {
            std::string text;
            // A pattern that makes Format throw contributes "error N|" instead of a text, so the
            // error numbers are pinned along with the texts.
            try {
                text = Format(v, pattern) + "|";
            } catch (const Error& e) {
                text = "error " + std::to_string(e.Number()) + "|";
            }
            // Only 1234.567's texts, one per pattern in order, are kept in readable form. A
            // mismatch then shows concrete texts next to the opaque hash.
            if (v == 1234.567) sample += text;
            for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
        }
    EXPECT_EQ(sample,
              "1,234.57|1,235|1,234.57|1234.57|1235|1234.57|1234.57|1234.57|123457%|123456.70%|1|0.0|1235|"
              "000-1235|No. 1,234.57|#1235|1235|1,234.57|1235|1,234.57|1234.57|123456.70%|\u00A51,234.57|1234.567|"
              "Yes|1234.567|1235|1235|1,234.567|1,234.57 元|1903-05-18|1234.57E|1,235|1,235|1.23|1235|1.2|"
              "%%12345670|a;b1235|1235.|1234.57|1234.56E+70|1234.567|1234.5670|1,235|"
              "1234.567000000000000000000|-1235|On|True|1903-05-18 13:36:29|13:36|123.5|");
    EXPECT_EQ(hash, 7281236678591920688ull);
}

// Dates of many years and times through every kind of date pattern, pinned the same way.
TEST(Format, ManyDatesThroughManyPatternsKeepTheirTexts) {
    // The patterns mix the short and long date forms (ddddd, dddddd), day and month names, 12-hour
    // markers with AM/PM, a/p and A/P, named formats, a quoted literal, and number patterns that
    // print the serial.
    const char* patterns[] = {"yyyy-mm-dd",
                              "YYYY-MM-DD",
                              "yyyy年m月d日",
                              "ddddd",
                              "dddddd",
                              "dddd ddd dd d",
                              "mmmm mmm mm m",
                              "hh:nn:ss AM/PM",
                              "h:m:s a/p",
                              "yy q w ww y",
                              "hh:mm",
                              "mm:ss",
                              "Long Date",
                              "Medium Time",
                              "General Date",
                              "\"on\" yyyy",
                              "yyyy-mm-dd hh:mm:ss",
                              "A/P h",
                              "0.00",
                              "#,##0"};
    uint64_t hash = 1469598103934665603ull;
    std::string sample;
    // This covers 8 years × 3 months (1, 6, 11) × 3 days × 4 hours, or 288 dates. The minute is 2h
    // mod 60 and the second 3h mod 60, so hour 23 gives 23:46:09.
    for (int year : {100, 1899, 1900, 1999, 2000, 2024, 2026, 9999})
        for (int month = 1; month <= 12; month += 5)
            for (int day : {1, 15, 28})
                for (int hour : {0, 11, 12, 23}) {
                    const Date d = At(year, month, day, hour, hour * 2 % 60, hour * 3 % 60);
                    for (const char* pattern : patterns) {
                        const std::string text = Format(d, pattern) + "|";
                        if (year == 2026 && month == 6 && day == 15 && hour == 23) sample += text;
                        for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
                    }
                }
    // "yy q w ww y" gives 26 2 2 25 166: quarter 2, Monday as weekday 2, week 25, and day of year
    // 151 + 15 = 166. "0.00" shows the serial with the time fraction, 46188.99.
    EXPECT_EQ(sample,
              "2026-06-15|2026-06-15|2026年6月15日|2026-06-15|2026年6月15日|星期一 周一 15 15|六月 6月 06 6|"
              "11:46:09 PM|11:46:9 p|26 2 2 25 166|23:46|46:09|2026年6月15日|11:46 PM|2026-06-15 23:46:09|"
              "on 2026|2026-06-15 23:46:09|P 11|46188.99|46,189|");
    EXPECT_EQ(hash, 3658013802610224441ull);
}

// A null pointer becomes an object Variant (Nothing), and Format rejects objects with
// TypeMismatch. FAIL marks the test failed if no exception is thrown.
TEST(Format, RejectsObjects) {
    try {
        Format(nullptr, "0");
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), ErrNum::TypeMismatch);
    }
}

}  // namespace
}  // namespace vb
