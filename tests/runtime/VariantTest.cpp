// Variant subtypes, copies and inspection.
#include <gtest/gtest.h>

#include <stdexcept>

#include "runtime/Variant.h"

namespace vb {
namespace {

// Each value's subtype must survive a copy into a vector. 7 becomes Long, 2^40 is too large for
// Long and becomes Double, and nullptr is an object named Nothing. An array of Variants reports
// vbArray|vbVariant, and Missing reports as an Error.
TEST(Variant, SubtypeSurvivesCopies) {
    struct Case {
        Variant v;
        int varType;
        const char* name;
    };
    const Case cases[] = {
        {Variant(), vbEmpty, "Empty"},
        {Null, vbNull, "Null"},
        {Missing, vbError, "Error"},
        {true, vbBoolean, "Boolean"},
        {Integer(2167), vbInteger, "Integer"},
        {Long(2167), vbLong, "Long"},
        {7, vbLong, "Long"},
        {int64_t{1} << 40, vbDouble, "Double"},
        {12.5, vbDouble, "Double"},
        {DateSerial(2026, 12, 16), vbDate, "Date"},
        {"今日", vbString, "String"},
        {nullptr, vbObject, "Nothing"},
        {MakeArray({1, "a"}), vbArray | vbVariant, "Variant()"},
    };
    for (const auto& c : cases) {
        Variant copy = c.v;
        std::vector<Variant> moved{copy};
        EXPECT_EQ(VarType(moved[0]), c.varType) << c.name;
        EXPECT_EQ(TypeName(moved[0]), c.name);
        EXPECT_EQ(moved[0], c.v);
    }
}

// Missing differs from Empty, and Integer 5 is unequal to Long 5 because the subtype counts in
// equality. asLong on a string throws rather than converting it, and an Integer beyond its 16-bit
// range throws on construction.
TEST(Variant, InspectionAndStrictEquality) {
    EXPECT_TRUE(IsMissing(Missing));
    EXPECT_FALSE(IsEmpty(Missing));
    EXPECT_TRUE(IsNothing(nullptr));
    EXPECT_TRUE(IsObject(nullptr));
    EXPECT_NE(Integer(5), Long(5));  // subtype is part of the identity
    EXPECT_THROW(Variant("x").asLong(), Error);
    EXPECT_THROW(Integer(40000), Error);
}

// Copying a Variant that holds an array copies its elements, so a change through b leaves a
// intact. With lower bound 1 the array spans 1..3, and index 0 raises SubscriptOutOfRange.
TEST(Variant, ArraysCopyByValue) {
    Variant a = MakeArray({1, 2, 3}, 1);
    Variant b = a;
    b.asArray().at(1) = "changed";
    EXPECT_EQ(a.asArray().at(1), Variant(1));
    EXPECT_EQ(b.asArray().UBound(), 3);
    try {
        (void)a.asArray().at(0);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), ErrNum::SubscriptOutOfRange);
    }
}

// Serial 0 is 1899-12-30, so 1900-01-01 is 2. Month 13 rolls into the next year, day 0 into the
// previous month's last day, and month 0 into December of the previous year. Parts splits a serial
// with a time fraction back into its fields.
TEST(Date, SerialsMatchTheOriginal) {
    EXPECT_EQ(DateSerial(1899, 12, 30).serial, 0);
    EXPECT_EQ(DateSerial(1900, 1, 1).serial, 2);
    EXPECT_EQ(DateSerial(2026, 12, 16).serial, 46372);
    EXPECT_EQ(DateSerial(2024, 13, 1), DateSerial(2025, 1, 1));
    EXPECT_EQ(DateSerial(2024, 3, 0), DateSerial(2024, 2, 29));
    EXPECT_EQ(DateSerial(2024, 0, 1), DateSerial(2023, 12, 1));
    DateParts p = Parts(Date(DateSerial(2026, 1, 31).serial + TimeSerial(13, 5, 9).serial));
    EXPECT_EQ(p.year, 2026);
    EXPECT_EQ(p.month, 1);
    EXPECT_EQ(p.day, 31);
    EXPECT_EQ(p.hour, 13);
    EXPECT_EQ(p.minute, 5);
    EXPECT_EQ(p.second, 9);
}

}  // namespace
}  // namespace vb

namespace vb {
namespace {

// Error keeps its number, source and description, with the description filled in from the number
// when none is given. Copies compare equal, and an Error differing in any part compares unequal.
TEST(Error, KeepsEveryPartAndComparesByThem) {
    Error e(ErrNum::TypeMismatch, "HVMain.HVMainService");
    EXPECT_EQ(e.Description(), "Type mismatch");
    EXPECT_EQ(e.Source(), "HVMain.HVMainService");
    Error same = e;
    EXPECT_EQ(same, e);
    EXPECT_NE(Error(ErrNum::OtherAccountSet, "", "无法进入账套不同的系统中!"), e);
    EXPECT_EQ(Error(ErrNum::OtherAccountSet).Number(), static_cast<int32_t>(0x80040263u));
}

}  // namespace
}  // namespace vb

namespace vb {
namespace {

// Step runs a block and swallows both a raised vb error and a std::exception, then continues to
// the next step. A thrown type outside these, here ProgramEnds, passes through to the caller.
TEST(Step, SwallowsErrorsButNotTheProgramEnding) {
    struct ProgramEnds {};
    int reached = 0;
    Step([&] { Raise(ErrNum::InvalidPropertyValue); });
    Step([&] { throw std::runtime_error("lost"); });
    Step([&] { ++reached; });
    EXPECT_EQ(reached, 1);
    EXPECT_THROW(Step([] { throw ProgramEnds{}; }), ProgramEnds);
}

}  // namespace
}  // namespace vb
