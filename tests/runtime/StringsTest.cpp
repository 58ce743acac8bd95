// Text functions count characters, not bytes, and follow the original's edge rules.
#include <gtest/gtest.h>

#include "runtime/Strings.h"

#include "support/ErrorOf.h"

namespace vb {
namespace {

using enum CompareMethod;

// Lengths and positions count characters. Four CJK characters plus "ab" have Len 6, although the
// UTF-8 text is 14 bytes. Left, Right and Mid clamp counts past the end and give "" for a start
// past the end, while a negative count or a start of 0 raises.
TEST(Strings, PositionsCountCharacters) {
    const std::string s = "今日交易ab";
    EXPECT_EQ(Len(s), 6);
    EXPECT_EQ(Len(""), 0);
    EXPECT_EQ(Left(s, 2), "今日");
    EXPECT_EQ(Left(s, 0), "");
    EXPECT_EQ(Left(s, 99), s);
    EXPECT_EQ(Right(s, 3), "易ab");
    EXPECT_EQ(Right(s, 99), s);
    EXPECT_EQ(Mid(s, 3), "交易ab");
    EXPECT_EQ(Mid(s, 3, 2), "交易");
    EXPECT_EQ(Mid(s, 6, 5), "b");
    EXPECT_EQ(Mid(s, 7), "");
    EXPECT_EQ(Mid(s, 99, 1), "");
    EXPECT_EQ(qavtest::ErrorNumberOf([&] { return Left(s, -1); }), ErrNum::InvalidProcedureCall);
    EXPECT_EQ(qavtest::ErrorNumberOf([&] { return Mid(s, 0); }), ErrNum::InvalidProcedureCall);
    EXPECT_EQ(qavtest::ErrorNumberOf([&] { return Mid(s, 1, -1); }), ErrNum::InvalidProcedureCall);
}

// Each byte that does not form a complete UTF-8 character counts as one character of its own, so
// Len is 5. UCase and Replace carry such bytes through unchanged rather than dropping or replacing
// them.
TEST(Strings, StrayBytesAreCharactersAndSurvive) {
    const std::string s =
        "a\xff\xe4\xbd"
        "b";  // a stray byte and a cut-off sequence
    EXPECT_EQ(Len(s), 5);
    EXPECT_EQ(Mid(s, 2, 3), "\xff\xe4\xbd");
    EXPECT_EQ(UCase(s),
              "A\xff\xe4\xbd"
              "B");
    EXPECT_EQ(Replace(s, "b", "c"),
              "a\xff\xe4\xbd"
              "c");
}

// InStr returns a 1-based character position, or 0 when there is no match. The start also counts
// characters, so start 2 skips the first 常用 and finds the second at 6. Text compare folds case,
// accented Latin letters, and full width to half width. An empty find returns start while start is
// at most Len+1, and 0 beyond that or when s is empty.
TEST(Strings, InStrAndInStrRev) {
    struct Case {
        int64_t start;
        const char* s;
        const char* find;
        CompareMethod method;
        int32_t out;
    };
    const Case cases[] = {
        {1, "常用报表|常用资料", "|", Binary, 5},
        {1, "常用报表|常用资料", "常用", Binary, 1},
        {2, "常用报表|常用资料", "常用", Binary, 6},
        {7, "常用报表|常用资料", "常用", Binary, 0},
        {1, "AlgID=3;", "algid=", Binary, 0},
        {1, "AlgID=3;", "algid=", Text, 1},
        {1, "ÀB", "àb", Text, 1},
        {1, "ＡＢＣ", "bc", Text, 2},  // full width folds to half width
        {1, "abc", "", Binary, 1},
        {3, "abc", "", Binary, 3},
        {4, "abc", "", Binary, 4},
        {5, "abc", "", Binary, 0},
        {1, "", "", Binary, 0},
        {1, "", "a", Binary, 0},
        {9, "abc", "a", Binary, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InStr(c.start, c.s, c.find, c.method), c.out) << c.s << " / " << c.find;
    // The two-argument form starts at 1 and compares in binary. A start of 0 raises
    // InvalidProcedureCall instead of being treated as 1.
    EXPECT_EQ(InStr("a;b;c", ";"), 2);
    EXPECT_EQ(qavtest::ErrorNumberOf([] { return InStr(0, "a", "a"); }), ErrNum::InvalidProcedureCall);

    // InStrRev searches backward from start, where -1 means the end, and returns a left-counted
    // position. Start 3 on "a;b;c" finds the ; at 2, and start 1 finds nothing. An empty find
    // returns Len, a start past Len returns 0, and start 0 raises.
    EXPECT_EQ(InStrRev("a;b;c", ";"), 4);
    EXPECT_EQ(InStrRev("a;b;c", ";", 3), 2);
    EXPECT_EQ(InStrRev("a;b;c", ";", 1), 0);
    EXPECT_EQ(InStrRev("表一表二", "表"), 3);
    EXPECT_EQ(InStrRev("abcABC", "abc", -1, Text), 4);
    EXPECT_EQ(InStrRev("abc", "", -1), 3);
    EXPECT_EQ(InStrRev("abc", "c", 9), 0);
    EXPECT_EQ(InStrRev("", "a"), 0);
    EXPECT_EQ(qavtest::ErrorNumberOf([] { return InStrRev("a", "a", 0); }), ErrNum::InvalidProcedureCall);
}

// Replace returns the text from start onward, not the whole string: start 3 on "a-b-c" gives
// "b+c", and a start past the end gives "". A count of -1 replaces all matches and 0 replaces
// none. Matches are taken left to right without overlap, so "aaa" with "aa" → "b" gives "ba". An
// empty find leaves the text unchanged.
TEST(Strings, ReplaceWithStartCountAndCompare) {
    struct Case {
        const char* s;
        const char* find;
        const char* with;
        int64_t start, count;
        CompareMethod method;
        const char* out;
    };
    const Case cases[] = {
        {"a-b-c", "-", "+", 1, -1, Binary, "a+b+c"},
        {"a-b-c", "-", "", 1, -1, Binary, "abc"},
        {"a-b-c", "-", "+", 1, 1, Binary, "a+b-c"},
        {"a-b-c", "-", "+", 3, -1, Binary, "b+c"},  // the result begins at start
        {"a-b-c", "", "+", 1, -1, Binary, "a-b-c"},
        {"a-b-c", "-", "+", 1, 0, Binary, "a-b-c"},
        {"a-b-c", "-", "+", 9, -1, Binary, ""},
        {"Select X from x", "x", "t", 1, -1, Binary, "Select X from t"},
        {"Select X from x", "x", "t", 1, -1, Text, "Select t from t"},
        {"%1年第%2期", "%1", "2026", 1, -1, Binary, "2026年第%2期"},
        {"aaa", "aa", "b", 1, -1, Binary, "ba"},
        {"", "a", "b", 1, -1, Binary, ""},
        {"库存(小计)小计", "小计", "", 1, -1, Binary, "库存()"},
        {"库存(小计)小计", "小计", "合", 4, 1, Binary, "合)小计"},  // start counts characters
        {"库存", "存", "x", 3, -1, Binary, ""},
        {"库存", "存", "x", 2, -1, Binary, "x"},
        {"库\xe5\xad存", "\xad", "x", 1, -1, Binary, "库\xe5x存"},  // a stray byte matches only itself
        {"库存", "\xad", "x", 1, -1, Binary, "库存"},               // never a byte inside a character
        {"ＡＢ ab", "ａ", "c", 1, -1, Text, "cＢ cb"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Replace(c.s, c.find, c.with, c.start, c.count, c.method), c.out) << c.s;
    // A start of 0 and a count below -1 both raise InvalidProcedureCall.
    EXPECT_EQ(qavtest::ErrorNumberOf([] { return Replace("a", "a", "b", 0); }), ErrNum::InvalidProcedureCall);
    EXPECT_EQ(qavtest::ErrorNumberOf([] { return Replace("a", "a", "b", 1, -2); }),
              ErrNum::InvalidProcedureCall);
}

// Only the ASCII space is trimmed; tabs and the ideographic space U+3000 stay on both ends.
TEST(Strings, TrimTakesBlanksOnly) {
    EXPECT_EQ(Trim("  物料 名称  "), "物料 名称");
    EXPECT_EQ(LTrim("  a  "), "a  ");
    EXPECT_EQ(RTrim("  a  "), "  a");
    EXPECT_EQ(Trim("\ta\t"), "\ta\t");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(Trim("\u3000a\u3000"), "\u3000a\u3000");
}

// Case mapping covers Latin-1, Latin Extended, Greek, Cyrillic and full-width letters, and ÿ pairs
// with Ÿ. ß has no single upper-case form here and stays ß, while ×, ÷ and CJK characters are left
// alone.
TEST(Strings, CaseOfLettersOnly) {
    EXPECT_EQ(UCase("super 主控台 abc"), "SUPER 主控台 ABC");
    EXPECT_EQ(LCase("HVMain.CacheWrapper"), "hvmain.cachewrapper");
    EXPECT_EQ(UCase("àéÿ ßq"), "ÀÉŸ ßQ");
    EXPECT_EQ(LCase("ÀÉŸĀĹΣЖЁＡ"), "àéÿāĺσжёａ");
    EXPECT_EQ(UCase("āĺσжёａ"), "ĀĹΣЖЁＡ");
    EXPECT_EQ(UCase("×÷"), "×÷");
}

// Keys compared as LCase makes them: equal exactly when the lower-case texts are, with a hash that agrees,
// whether the texts are ASCII, other letters, both, or bytes that are no UTF-8.
TEST(Strings, LCaseEqualAndHashAgreeWithLCase) {
    const std::string_view texts[] = {
        "",     "a",    "A",        "FBeginDate", "fbegindate", "FBeginDat", "FBeginDate ", "ÀB",
        "àb",   "àB",   "AB",       "ÁB",         "Ÿ",          "ÿ",         "ＡＢ",        "ａｂ",
        "ab",   "ss",   "ß",        "库存",       "库存a",      "库存A",     "a库存",       "A库存",
        "\xC3", "\xc3", "\xC3\xA0", "\xC3\x80",   "x\xFFy",     "X\xFFY"};
    // All 900 ordered pairs of the 30 texts are checked, each text with itself included. Pairs
    // such as ß/ss, full and half width, and lone bytes like "\xC3" make sure LCaseEqual and
    // LCaseHash never disagree with a plain comparison of LCase results.
    for (const std::string_view a : texts) {
        for (const std::string_view b : texts) {
            const bool same = LCase(a) == LCase(b);
            EXPECT_EQ(LCaseEqual(a, b), same) << a << " | " << b;
            if (same) {
                EXPECT_EQ(LCaseHash(a), LCaseHash(b)) << a << " | " << b;
            }
        }
    }
}

// Split returns a zero-based array, and consecutive delimiters yield empty items. Join with the
// same delimiter rebuilds the original text exactly.
TEST(Strings, SplitAndJoin) {
    Array parts = Split("6011101;QAV.Func;SUB;;名称;True", ";");
    EXPECT_EQ(parts.LBound(), 0);
    EXPECT_EQ(parts.UBound(), 5);
    EXPECT_EQ(parts.at(1), Variant("QAV.Func"));
    EXPECT_EQ(parts.at(3), Variant(""));
    EXPECT_EQ(parts.at(4), Variant("名称"));
    EXPECT_EQ(Join(parts, ";"), "6011101;QAV.Func;SUB;;名称;True");

    // An empty text gives an empty array (UBound -1), and an empty delimiter returns the whole
    // text as one item. The default delimiter is one space, so two spaces leave an empty item. A
    // limit of 2 puts the rest in the last item, 0 gives no items, and -1 means no limit; below -1
    // raises.
    EXPECT_EQ(Split("", ";").UBound(), -1);
    EXPECT_EQ(Split("abc", "").items, std::vector<Variant>{"abc"});
    EXPECT_EQ(Split("a b  c").items, (std::vector<Variant>{"a", "b", "", "c"}));
    EXPECT_EQ(Split("a;b;c", ";", 2).items, (std::vector<Variant>{"a", "b;c"}));
    EXPECT_EQ(Split("a;b", ";", 0).UBound(), -1);
    EXPECT_EQ(Split("aXbxc", "x", -1, Text).items, (std::vector<Variant>{"a", "b", "c"}));
    EXPECT_EQ(Split(";", ";").items, (std::vector<Variant>{"", ""}));
    EXPECT_EQ(qavtest::ErrorNumberOf([] { return Split("a", ";", -2); }), ErrNum::InvalidProcedureCall);

    // Join converts each item to text, so 2.5 becomes "2.5" and True becomes "True". An empty
    // array joins to "".
    EXPECT_EQ(Join(Array{0, {1, 2.5, "x", true}}, ", "), "1, 2.5, x, True");
    EXPECT_EQ(Join(Array{}, ","), "");
}

// String repeats either the first character of a text or the character for a code point (0x4E2D),
// and raises on a negative count or an empty text. Chr rejects 200, and Asc rejects a CJK
// character and the empty text. ChrW and AscW work on code points: -1 wraps to U+FFFF, and a lone
// surrogate 0xD800 raises.
TEST(Strings, BuildersAndCodes) {
    EXPECT_EQ(Space(3), "   ");
    EXPECT_EQ(String(3, "*"), "***");
    EXPECT_EQ(String(2, "表格"), "表表");
    EXPECT_EQ(String(2, 0x4E2D), "中中");
    EXPECT_EQ(qavtest::ErrorNumberOf([] { return Space(-1); }), ErrNum::InvalidProcedureCall);
    EXPECT_EQ(qavtest::ErrorNumberOf([] { return String(1, ""); }), ErrNum::InvalidProcedureCall);
    EXPECT_EQ(Chr(65), "A");
    EXPECT_EQ(Chr(13) + Chr(10), "\r\n");
    EXPECT_EQ(Asc("Abc"), 65);
    EXPECT_EQ(qavtest::ErrorNumberOf([] { return Chr(200); }), ErrNum::InvalidProcedureCall);
    EXPECT_EQ(qavtest::ErrorNumberOf([] { return Asc("中"); }), ErrNum::InvalidProcedureCall);
    EXPECT_EQ(qavtest::ErrorNumberOf([] { return Asc(""); }), ErrNum::InvalidProcedureCall);
    EXPECT_EQ(ChrW(0x4E2D), "中");
    EXPECT_EQ(ChrW(-1), "\uFFFF");
    EXPECT_EQ(AscW("中文"), 0x4E2D);
    EXPECT_EQ(qavtest::ErrorNumberOf([] { return ChrW(0xD800); }), ErrNum::InvalidProcedureCall);
}

// Binary order compares codes, so "A" sorts before "a", and a prefix sorts before the longer text.
// Text compare folds case and full width, and treats katakana and hiragana as equal.
TEST(Strings, StrCompBinaryAndText) {
    EXPECT_EQ(StrComp("a", "b"), -1);
    EXPECT_EQ(StrComp("b", "a"), 1);
    EXPECT_EQ(StrComp("A", "a"), -1);
    EXPECT_EQ(StrComp("A", "a", Text), 0);
    EXPECT_EQ(StrComp("利润表", "利润表", Text), 0);
    EXPECT_EQ(StrComp("ｓｕｐｅｒ", "SUPER", Text), 0);
    EXPECT_EQ(StrComp("カナ", "かな", Text), 0);
    EXPECT_EQ(StrComp("ab", "abc"), -1);
    EXPECT_EQ(StrComp("", ""), 0);
}

}  // namespace
}  // namespace vb
