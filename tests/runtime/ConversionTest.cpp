// Conversions and comparisons with the original runtime's rules.
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/Conversion.h"
#include "runtime/DateTime.h"

#include "support/ErrorOf.h"

namespace vb {
namespace {

// Words are read in any case, with surrounding blanks trimmed. Any number or numeric text that is
// not zero is true, and Empty is false.
TEST(Conversion, CBoolTakesWordsAndNumbers) {
    struct Case {
        Variant in;
        bool out;
    };
    const Case cases[] = {
        {"True", true},   {"true", true}, {"TRUE", true}, {" tRuE ", true}, {"False", false},
        {"fALSE", false}, {"0", false},   {"1", true},    {"-1", true},     {"0.0", false},
        {"2.5", true},    {12, true},     {0, false},     {0.25, true},     {Variant(), false},
    };
    // Streaming c.in names the failing case in the message.
    for (const auto& c : cases) EXPECT_EQ(CBool(c.in), c.out) << c.in;
    // Words other than True and False, and empty text, are type mismatches. Null has its own
    // error.
    EXPECT_EQ(qavtest::ErrorNumberOf([] { return CBool("yes"); }), ErrNum::TypeMismatch);
    EXPECT_EQ(qavtest::ErrorNumberOf([] { return CBool(""); }), ErrNum::TypeMismatch);
    EXPECT_EQ(qavtest::ErrorNumberOf([] { return CBool(Null); }), ErrNum::InvalidUseOfNull);
    EXPECT_EQ(qavtest::ErrorNumberOf([] { return CBool(nullptr); }), ErrNum::TypeMismatch);
}

// Exact halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. 2.5001 still
// gives 3. Text can carry separators, an exponent or &H, and True is -1.
TEST(Conversion, CIntAndCLngRoundHalfToEven) {
    struct Case {
        Variant in;
        int32_t out;
    };
    const Case cases[] = {
        {2.5, 2},        {3.5, 4},       {-2.5, -2},        {-3.5, -4},       {0.5, 0},
        {1.5, 2},        {2.4999, 2},    {2.5001, 3},       {"2.5", 2},       {" 42 ", 42},
        {"1,234", 1234}, {"-7", -7},     {"1e3", 1000},     {"&H1F", 31},     {true, -1},
        {false, 0},      {Variant(), 0}, {Integer(-3), -3}, {32767.4, 32767}, {-32768.5, -32768},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CInt(c.in), c.out) << c.in;
        EXPECT_EQ(CLng(c.in), c.out) << c.in;
    }
    // The width of a hex text follows the target type: &HFFFF is the 16-bit value -1 for CInt but
    // 65535 for CLng, while &HFFFFFFFF is the 32-bit -1.
    EXPECT_EQ(CInt("&HFFFF"), -1);
    EXPECT_EQ(CLng("&HFFFF"), 65535);
    EXPECT_EQ(CLng("&HFFFFFFFF"), -1);
    // 2147483647.4 rounds down to the Long maximum. 2147483647.5 rounds to even, to 2147483648,
    // and overflows.
    EXPECT_EQ(CLng(2147483647.4), 2147483647);
    // A date converts to its serial day number: 2026-01-31 is 46053.
    EXPECT_EQ(CLng(DateSerial(2026, 1, 31)), 46053);
}

TEST(Conversion, CIntAndCLngErrors) {
    // 32767.5 rounds to even, to 32768, and leaves the Integer range, while 32767.4 and -32768.5
    // both fit.
    EXPECT_EQ(qavtest::ErrorNumberOf([] { return CInt(32767.5); }), ErrNum::Overflow);
    EXPECT_EQ(qavtest::ErrorNumberOf([] { return CInt(-32769); }), ErrNum::Overflow);
    EXPECT_EQ(qavtest::ErrorNumberOf([] { return CInt("40000"); }), ErrNum::Overflow);
    EXPECT_EQ(qavtest::ErrorNumberOf([] { return CLng(2147483647.5); }), ErrNum::Overflow);
    EXPECT_EQ(qavtest::ErrorNumberOf([] { return CLng(1e300); }), ErrNum::Overflow);
    // The whole text must be numeric, unlike with Val. "True" is refused here even though CBool
    // accepts it.
    EXPECT_EQ(qavtest::ErrorNumberOf([] { return CLng("12abc"); }), ErrNum::TypeMismatch);
    EXPECT_EQ(qavtest::ErrorNumberOf([] { return CLng(""); }), ErrNum::TypeMismatch);
    EXPECT_EQ(qavtest::ErrorNumberOf([] { return CLng("True"); }), ErrNum::TypeMismatch);
    EXPECT_EQ(qavtest::ErrorNumberOf([] { return CInt(Null); }), ErrNum::InvalidUseOfNull);
    // Missing and arrays are type mismatches rather than zero.
    EXPECT_EQ(qavtest::ErrorNumberOf([] { return CLng(Missing); }), ErrNum::TypeMismatch);
    EXPECT_EQ(qavtest::ErrorNumberOf([] { return CLng(MakeArray({1})); }), ErrNum::TypeMismatch);
}

// Accepted forms include a D exponent ("1D2" is 100), &O octal, tabs, a leading +, and a dot at
// either end. Underflow gives 0.
TEST(Conversion, CDblReadsNumberTexts) {
    struct Case {
        const char* in;
        double out;
    };
    const Case cases[] = {
        {"1,234.57", 1234.57}, {"12.5", 12.5},    {" -0.5 ", -0.5}, {"+3", 3},
        {".25", 0.25},         {"5.", 5},         {"1E+15", 1e15},  {"2.5e-3", 0.0025},
        {"1D2", 100},          {"&HFFFF", 65535}, {"&O17", 15},     {"\t7\t", 7},
        {"1e-400", 0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(CDbl(c.in), c.out) << c.in;
    // True is -1, and 1900-01-01 is serial day 2.
    EXPECT_EQ(CDbl(true), -1);
    EXPECT_EQ(CDbl(DateSerial(1900, 1, 1)), 2);
    // Refused texts include blank ones, digits split by a space, a leading comma, two dots, a
    // prefix with no digits, and parentheses.
    for (const char* bad :
         {"", " ", "abc", "12abc", "1e", ".", "-", "1 2", ",1", "1.2.3", "&H", "&HG", "(5)"})
        EXPECT_EQ(qavtest::ErrorNumberOf([&] { return CDbl(bad); }), ErrNum::TypeMismatch) << bad;
    // Only overflow is an error; underflow above gave 0.
    EXPECT_EQ(qavtest::ErrorNumberOf([] { return CDbl("1e400"); }), ErrNum::Overflow);
}

// Whole values print with no decimal point and -0 prints as "0". Fifteen significant digits are
// kept, so 0.1 + 0.2 prints "0.3". Exponent form starts at 1e15 and below 0.0001, with a two-digit
// exponent such as "1E-05".
TEST(Conversion, CStrWritesNumbersAsTheOriginal) {
    struct Case {
        Variant in;
        const char* out;
    };
    const Case cases[] = {
        {12.5, "12.5"},
        {0.0, "0"},
        {-0.0, "0"},
        {100.0, "100"},
        {-3.25, "-3.25"},
        {1234.57, "1234.57"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E+15"},
        {1234567890123456.0, "1.23456789012346E+15"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {-1.5e-7, "-1.5E-07"},
        {Integer(-7), "-7"},
        {Long(6011101), "6011101"},
        {true, "True"},
        {false, "False"},
        {Variant(), ""},
        {"text", "text"},
        {DateSerial(2026, 1, 31), "2026-01-31"},
        {Date(DateSerial(2026, 1, 31).serial + TimeSerial(8, 30, 5).serial), "2026-01-31 08:30:05"},
        {TimeSerial(13, 5, 0), "13:05:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(CStr(c.in), c.out) << c.in;
    // Null and nullptr are refused, but Empty gives "".
    EXPECT_EQ(qavtest::ErrorNumberOf([] { return CStr(Null); }), ErrNum::InvalidUseOfNull);
    EXPECT_EQ(qavtest::ErrorNumberOf([] { return CStr(nullptr); }), ErrNum::TypeMismatch);
}

// Blanks, tabs and newlines are skipped anywhere, so "1\t2\n3" is 123. Reading stops at a comma, a
// second dot or a letter, and a bare "1e" keeps 1.
TEST(Conversion, ValReadsTheLeadingNumber) {
    struct Case {
        Variant in;
        double out;
    };
    const Case cases[] = {
        {"12abc", 12},   {"", 0},          {" 3 ", 3},   {"abc", 0},      {"-12.5kg", -12.5}, {"+4", 4},
        {" 1 2 3", 123}, {"1\t2\n3", 123}, {"1,234", 1}, {"1.5.6", 1.5},  {".5", 0.5},        {"1e3x", 1000},
        {"1e", 1},       {"2d2", 200},     {"&H1F", 31}, {"&HFFFF", -1},  {"&H10000", 65536}, {"&O10", 8},
        {"&Hzz", 0},     {"-", 0},         {12.5, 12.5}, {Integer(7), 7}, {true, 0},
    };
    // &HFFFF reads as 16-bit -1 and &H10000 as 65536. True gives 0 here, not -1.
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(Val(c.in), c.out) << c.in;
    EXPECT_EQ(qavtest::ErrorNumberOf([] { return Val(Null); }), ErrNum::InvalidUseOfNull);
    // Text that is not a number gives 0, but an overflowing number is an error.
    EXPECT_EQ(qavtest::ErrorNumberOf([] { return Val("9e999"); }), ErrNum::Overflow);
}

// True where the conversions succeed: Empty and True count, and so do hex, exponent and separated
// texts. Dates, overflowing text, nullptr and arrays do not.
TEST(Conversion, IsNumericFollowsTheConversions) {
    for (const Variant& v : {Variant(1), Variant(2.5), Variant(true), Variant(), Variant("12"),
                             Variant(" -1,234.5 "), Variant("&HFF"), Variant("1e5")})
        EXPECT_TRUE(IsNumeric(v)) << v;
    for (const Variant& v : {Variant(Null), Variant(""), Variant("12abc"), Variant("True"), Variant("1e400"),
                             Variant(DateSerial(2026, 1, 1)), Variant(nullptr), MakeArray({1})})
        EXPECT_FALSE(IsNumeric(v)) << v;
}

// Dates can use dashes or slashes and may include a time. A serial number or its text also works,
// and Empty gives Date(0).
TEST(Conversion, CDateReadsDatesAndSerials) {
    EXPECT_EQ(CDate("2026-01-31"), DateSerial(2026, 1, 31));
    EXPECT_EQ(CDate("2026/1/31 08:30"), Date(DateSerial(2026, 1, 31).serial + TimeSerial(8, 30, 0).serial));
    EXPECT_EQ(CDate(46053), DateSerial(2026, 1, 31));
    EXPECT_EQ(CDate("46053"), DateSerial(2026, 1, 31));
    EXPECT_EQ(CDate(Variant()), Date(0));
    // An impossible day such as February 30 is a type mismatch, not a roll-over into March.
    EXPECT_EQ(qavtest::ErrorNumberOf([] { return CDate("2026-02-30"); }), ErrNum::TypeMismatch);
    EXPECT_EQ(qavtest::ErrorNumberOf([] { return CDate("tomorrow"); }), ErrNum::TypeMismatch);
    EXPECT_EQ(qavtest::ErrorNumberOf([] { return CDate(1e9); }), ErrNum::Overflow);
    EXPECT_EQ(qavtest::ErrorNumberOf([] { return CDate(Null); }), ErrNum::InvalidUseOfNull);
}

// Text is trimmed and converted, Empty counts as 0 and True as -1.
TEST(Conversion, CompareNumericConvertsTexts) {
    EXPECT_TRUE(CompareNumeric("6011101", 6011101) == 0);
    EXPECT_TRUE(CompareNumeric(" 6011101 ", 6011101) == 0);
    EXPECT_TRUE(CompareNumeric(Long(6011101), 6011101) == 0);
    EXPECT_TRUE(CompareNumeric(6011101.0, 6011101) == 0);
    EXPECT_TRUE(CompareNumeric("6011102", 6011101) > 0);
    EXPECT_TRUE(CompareNumeric(Variant(), 0) == 0);
    EXPECT_TRUE(CompareNumeric(true, -1) == 0);
    // Null: unordered, so equal, less and greater are all false.
    EXPECT_FALSE(CompareNumeric(Null, 6011101) == 0);
    EXPECT_FALSE(CompareNumeric(Null, 6011101) < 0);
    EXPECT_FALSE(CompareNumeric(Null, 6011101) > 0);
    EXPECT_EQ(qavtest::ErrorNumberOf([] { return CompareNumeric("", 6011101); }), ErrNum::TypeMismatch);
    EXPECT_EQ(qavtest::ErrorNumberOf([] { return CompareNumeric("abc", 6011101); }), ErrNum::TypeMismatch);
    EXPECT_EQ(qavtest::ErrorNumberOf([] { return CompareNumeric(nullptr, 1); }), ErrNum::TypeMismatch);
}

// Binary compares case-sensitively, so "abc" is greater than "ABC", while Text ignores case. A
// number sorts before any text whatever its value, so "1" is greater than 9. Empty equals both 0
// and "".
TEST(Conversion, CompareOfTwoVariants) {
    using enum CompareMethod;
    struct Case {
        Variant a, b;
        CompareMethod method;
        std::partial_ordering out;
    };
    const std::partial_ordering lt = std::partial_ordering::less, eq = std::partial_ordering::equivalent,
                                gt = std::partial_ordering::greater, un = std::partial_ordering::unordered;
    const Case cases[] = {
        {1, 2.5, Binary, lt},
        {Integer(3), Long(3), Binary, eq},
        {true, -1, Binary, eq},
        {"abc", "ABC", Binary, gt},
        {"abc", "ABC", Text, eq},
        {"a", "b", Text, lt},
        {5, "5", Binary, lt},  // a number comes before any text
        {"1", 9, Binary, gt},
        {Variant(), 0, Binary, eq},
        {Variant(), "", Binary, eq},
        {Variant(), "a", Binary, lt},
        {Variant(), Variant(), Binary, eq},
        {DateSerial(2026, 1, 1), DateSerial(2026, 1, 2), Binary, lt},
        {Null, 1, Binary, un},
        {"a", Null, Binary, un},
    };
    for (const auto& c : cases) EXPECT_EQ(Compare(c.a, c.b, c.method), c.out) << c.a << " vs " << c.b;
    // nullptr is a type mismatch here as well.
    EXPECT_EQ(qavtest::ErrorNumberOf([] { return Compare(nullptr, 1); }), ErrNum::TypeMismatch);
}

// Round with decimals also goes to even: 0.125 gives 0.12 and 0.375 gives 0.38.
TEST(Conversion, WholeNumberHelpers) {
    EXPECT_EQ(Round(2.5), 2);
    EXPECT_EQ(Round(-2.5), -2);
    EXPECT_EQ(Round(0.125, 2), 0.12);
    EXPECT_EQ(Round(0.375, 2), 0.38);
    EXPECT_EQ(qavtest::ErrorNumberOf([] { return Round(1, -1); }), ErrNum::InvalidProcedureCall);
    // Fix cuts toward zero (-2) and Int goes down (-3).
    EXPECT_EQ(Fix(-2.7), -2);
    EXPECT_EQ(Int(-2.7), -3);
    EXPECT_EQ(Hex(255), "FF");
    // Hex writes a negative value as two's complement in the type's width: eight digits for Long
    // -1, four for Integer.
    EXPECT_EQ(Hex(-1), "FFFFFFFF");
    EXPECT_EQ(Hex(Integer(-1)), "FFFF");
    EXPECT_EQ(Hex(20013), "4E2D");
    // Str puts a space before a non-negative number and converts text first, so "2.50" becomes "
    // 2.5".
    EXPECT_EQ(Str(5), " 5");
    EXPECT_EQ(Str(-5), "-5");
    EXPECT_EQ(Str("2.50"), " 2.5");
}

}  // namespace
}  // namespace vb
