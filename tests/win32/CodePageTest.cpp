// Conversions between UTF-8 and the ANSI code page.
#include "win32/CodePage.h"

#include <gtest/gtest.h>

#include "support/ErrorOf.h"
#include "win32/System.h"

namespace win32 {
namespace {

// Each case pairs UTF-8 text with the bytes ToAnsi should give in that code page: a character the
// code page lacks, a malformed byte and a sequence cut short each become one '?', and empty input
// stays empty.
TEST(CodePage, ConvertsToTheCodePagesBytes) {
    struct Case {
        uint32_t codePage;
        std::string utf8, bytes;
    };
    const Case cases[] = {
        {936, "中", "\xD6\xD0"},
        {936, "a中b",
         "a\xD6\xD0"
         "b"},
        {936, "翎川提示", "\xF4\xE1\xB4\xA8\xCC\xE1\xCA\xBE"},
        {950, "中", "\xA4\xA4"},
        {1252, "é", "\xE9"},
        {936, "😀x", "?x"},  // no such character in the code page
        {1252, "中文", "??"},
        {936,
         "a\xFF"
         "b",
         "a?b"},                 // malformed UTF-8
        {936, "\xE4\xB8", "?"},  // cut short
        {936, "", ""},
    };
    // The streamed code page and input name the failing case, since one loop checks every row.
    for (const auto& c : cases) EXPECT_EQ(ToAnsi(c.utf8, c.codePage), c.bytes) << c.codePage << " " << c.utf8;
}

TEST(CodePage, ConvertsBackToUtf8) {
    EXPECT_EQ(FromAnsi("a\xD6\xD0", 936), "a中");
    EXPECT_EQ(FromAnsi("\xE9", 1252), "é");
    // A lead byte with nothing after it comes back as U+FFFD, whose UTF-8 form is EF BF BD.
    EXPECT_EQ(FromAnsi("x\x81", 936), "x\xEF\xBF\xBD");  // a lead byte without its trail
}

TEST(CodePage, CodesAreOneOrTwoBytesPerCharacter) {
    // One code per character: a single byte as it is, a two-byte character with its lead byte in
    // the high half (D6 D0 gives 0xD6D0), and an unmappable character as '?'.
    EXPECT_EQ(AnsiCodes("a中\x01😀", 936), (std::vector<uint16_t>{0x61, 0xD6D0, 0x01, '?'}));
    EXPECT_TRUE(AnsiCodes("", 936).empty());
}

// Without a code page argument the calls follow System().ansiCodePage; the reset default gives the
// same bytes as 936 above, and the final reset keeps 1252 from reaching later tests.
TEST(CodePage, FollowsTheProcessCodePage) {
    ResetSystemFacts();
    EXPECT_EQ(ToAnsi("中"), "\xD6\xD0");
    System().ansiCodePage = 1252;
    EXPECT_EQ(ToAnsi("é"), "\xE9");
    EXPECT_EQ(FromAnsi("\xE9"), "é");
    EXPECT_EQ(AnsiCodes("é"), (std::vector<uint16_t>{0xE9}));
    ResetSystemFacts();
}

TEST(CodePage, UnknownCodePageIsError5) {
    EXPECT_TRUE(IsCodePageSupported(936));
    EXPECT_FALSE(IsCodePageSupported(12345));
    // ErrorOf runs the lambda and captures the error it raises; an unsupported code page raises
    // InvalidProcedureCall in both directions.
    EXPECT_EQ(qavtest::ErrorOf([] { ToAnsi("a", 12345); }).Number(), vb::ErrNum::InvalidProcedureCall);
    EXPECT_EQ(qavtest::ErrorOf([] { FromAnsi("a", 12345); }).Number(), vb::ErrNum::InvalidProcedureCall);
}

}  // namespace
}  // namespace win32
