// Format patterns for numbers and dates, and the board's format-and-back round trip.
#include <gtest/gtest.h>

#include "runtime/Conversion.h"
#include "runtime/DateTime.h"
#include "runtime/Format.h"

namespace vb {
namespace {

Date At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return DateFromDay(static_cast<int64_t>(DateSerial(y, mo, d).serial), h * 3600 + mi * 60 + s);
}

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
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.value, c.pattern), c.out) << c.value << " with " << c.pattern;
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
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.value, c.pattern), c.out) << c.value << " with " << c.pattern;
}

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
