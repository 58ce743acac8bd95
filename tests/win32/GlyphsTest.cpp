// Painted text beyond ASCII: the glyph source behind DrawText, the Chinese bitmap face, bold and captions.
#include "win32/Glyphs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "runtime/Utf8.h"
#include "support/TempHome.h"
#include "win32/Surface.h"

namespace win32 {
namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kInk = RGB(0, 0, 0);

// The surface as rows of '#' (ink) and '.', for comparing whole glyphs.
std::vector<std::string> Rows(const Surface& s, int32_t left, int32_t width) {
    std::vector<std::string> rows;
    for (int32_t y = 0; y < s.Height(); ++y) {
        std::string row;
        for (int32_t x = left; x < left + width; ++x) row += s.GetPixel(x, y) == kInk ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

int InkIn(const Surface& s, int32_t left, int32_t right) {
    int n = 0;
    for (int32_t y = 0; y < s.Height(); ++y)
        for (int32_t x = left; x < right; ++x) n += s.GetPixel(x, y) == kInk;
    return n;
}

// A source with hand-made glyphs that records what it was asked for.
class FakeGlyphs final : public GlyphSource {
public:
    explicit FakeGlyphs(std::vector<char32_t>* asked) : asked_(asked) {
        // A 3 x 2 block, 2 pixels in from the cell's left and 4 down.
        glyphs_[U'中'] = Glyph{2, 4, 3, 2, {1, 1, 1, 1, 0, 1}};
    }
    const Glyph* Find(char32_t c) override {
        asked_->push_back(c);
        auto it = glyphs_.find(c);
        return it == glyphs_.end() ? nullptr : &it->second;
    }

private:
    std::vector<char32_t>* asked_;
    std::map<char32_t, Glyph> glyphs_;
};

class Glyphs : public ::testing::Test {
protected:
    // Every test leaves the process with the installed font again.
    void TearDown() override { SetGlyphSource(nullptr); }
};

TEST_F(Glyphs, TextTakesCharactersBeyondAsciiFromTheSource) {
    std::vector<char32_t> asked;
    SetGlyphSource(std::make_unique<FakeGlyphs>(&asked));
    Surface s(40, Surface::kCellHeight, kWhite);
    EXPECT_EQ(s.DrawText(0, 0, "a中文", kInk), 5 * Surface::kCellWidth);
    // ASCII keeps the built-in glyphs; only the two ideographs were asked for.
    EXPECT_EQ(asked, (std::vector<char32_t>{U'中', U'文'}));
    // 中 is the fake's block at its offset in the cell starting at x = 6.
    const auto rows = Rows(s, 6, 12);
    EXPECT_EQ(rows[4], "..###.......");
    EXPECT_EQ(rows[5], "..#.#.......");
    EXPECT_EQ(InkIn(s, 6, 18), 5);
    // 文 has no glyph in the fake: a box over its cell.
    EXPECT_EQ(s.GetPixel(18, 6), kInk);
    EXPECT_EQ(s.GetPixel(28, 6), kInk);
    EXPECT_EQ(s.GetPixel(23, 6), kWhite);
}

TEST_F(Glyphs, TheBitmapSongFaceDrawsChineseAtTheConsolesMetrics) {
    SetCjkFontFile({});
    Surface s(36, Surface::kCellHeight, kWhite);
    EXPECT_EQ(s.DrawText(0, 0, "中文A", kInk), 30);
    // The 9 pt strike's 中, exactly, in its 12-pixel cell.
    EXPECT_EQ(Rows(s, 0, 12), (std::vector<std::string>{
                                  ".....#......",
                                  ".....#......",
                                  ".#########..",
                                  ".#...#...#..",
                                  ".#...#...#..",
                                  ".#...#...#..",
                                  ".#########..",
                                  ".#...#...#..",
                                  ".....#......",
                                  ".....#......",
                                  ".....#......",
                                  "............",
                              }));
    // 文: its 34 pixels of ink, the long stroke across 11 of its 12 columns.
    EXPECT_EQ(InkIn(s, 12, 24), 34);
    EXPECT_EQ(Rows(s, 12, 12)[2], "###########.");
    // The ASCII letter stays in its 6-pixel cell.
    EXPECT_GT(InkIn(s, 24, 30), 0);
    EXPECT_EQ(InkIn(s, 29, 36), 0);
}

// Text is laid out by the console's metrics (Surface::TextWidth) and drawn with the face: a glyph wider than
// the cell the metrics give its character runs into the next character, and right-aligned text out of its
// rectangle into the text beside it. The ink of every character of the face below U+10000 stays inside
// its cell from left to right; the dash, the quotes and the ellipsis take two cells, as they are drawn.
TEST_F(Glyphs, EveryGlyphOfTheBitmapSongFaceStaysInsideTheCellTheMetricsGiveIt) {
    SetCjkFontFile({});
    int found = 0;
    std::vector<std::string> outside;
    for (char32_t c = 0x80; c < 0x10000; ++c) {
        if (c >= 0xD800 && c < 0xE000) continue;
        const Glyph* g = win32::Glyphs().Find(c);
        if (!g) continue;
        ++found;
        const std::string utf8 = vb::utf8::Encode(std::u32string(1, c));
        const int32_t cell = Surface::TextWidth(utf8);
        // Only ink counts: a bitmap may carry blank margins beyond the cell.
        bool inside = true;
        for (int32_t y = 0; y < g->height; ++y)
            for (int32_t x = 0; x < g->width; ++x)
                if (g->Ink(x, y)) {
                    const int32_t px = g->left + x;
                    if (px < 0 || px >= cell) inside = false;
                }
        if (!inside && outside.size() < 40) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
            outside.push_back(std::string(code) + " " + utf8 + " cell " + std::to_string(cell) + " ink " +
                              std::to_string(g->left) + "+" + std::to_string(g->width));
        }
    }
    EXPECT_GT(found, 20000) << "the face covers the common Chinese characters";
    EXPECT_EQ(Surface::TextWidth("“每隔—分钟…”"), 8 * 12);
    EXPECT_EQ(Surface::TextWidth("éa"), 12);
    std::string list;
    for (const std::string& o : outside) list += o + "\n";
    EXPECT_TRUE(outside.empty()) << list;
}

TEST_F(Glyphs, AMissingFontFileGivesBoxesAndOneWarning) {
    qavtest::TempHome home;
    const auto missing = home.path() / "no-such-font.pcf";
    SetCjkFontFile(missing);
    ::testing::internal::CaptureStderr();
    Surface s(48, Surface::kCellHeight, kWhite);
    s.DrawText(0, 0, "中文", kInk);
    s.DrawText(24, 0, "报表", kInk);
    const std::string err = ::testing::internal::GetCapturedStderr();
    // A box per character: its left and right edges, nothing in between.
    for (int32_t left : {0, 12, 24, 36}) {
        EXPECT_EQ(s.GetPixel(left, 6), kInk) << left;
        EXPECT_EQ(s.GetPixel(left + 10, 6), kInk) << left;
        EXPECT_EQ(s.GetPixel(left + 5, 6), kWhite) << left;
    }
    EXPECT_NE(err.find(missing.string()), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST_F(Glyphs, BoldDrawsEveryGlyphAgainOnePixelToTheRight) {
    SetCjkFontFile({});
    for (const char* text : {"中", "W"}) {
        Surface plain(16, Surface::kCellHeight, kWhite), bold(16, Surface::kCellHeight, kWhite);
        const int32_t advance = plain.DrawText(0, 0, text, kInk);
        EXPECT_EQ(bold.DrawText(0, 0, text, kInk, std::nullopt, true), advance) << text;
        for (int32_t y = 0; y < plain.Height(); ++y)
            for (int32_t x = 0; x < plain.Width(); ++x) {
                const bool ink = plain.GetPixel(x, y) == kInk || plain.GetPixel(x - 1, y) == kInk;
                ASSERT_EQ(bold.GetPixel(x, y) == kInk, ink) << text << " at " << x << "," << y;
            }
        EXPECT_GT(InkIn(bold, 0, 16), InkIn(plain, 0, 16)) << text;
    }
}

TEST_F(Glyphs, CaptionsHideTheirMarksAndUnderlineTheAccessKey) {
    struct Case {
        const char* caption;
        const char* shown;
        const char* key;
    };
    const Case cases[] = {
        {"帮助(&H)", "帮助(H)", "H"}, {"R&&D", "R&D", ""},
        {"&&&x&y", "&xy", "x"},   // after "&&" the next mark counts; later marks only vanish
        {"&报表", "报表", "报"},  // a key is a whole character
        {"end&", "end", ""},          {"plain", "plain", ""},
    };
    for (const Case& c : cases) {
        const ShownCaption shown = ShowCaption(c.caption);
        EXPECT_EQ(shown.text, c.shown) << c.caption;
        EXPECT_EQ(shown.Key(), c.key) << c.caption;
    }

    SetCjkFontFile({});
    Surface caption(60, Surface::kCellHeight, kWhite), text(60, Surface::kCellHeight, kWhite);
    EXPECT_EQ(caption.DrawCaption(0, 0, "帮助(&H)", kInk), 42);
    text.DrawText(0, 0, "帮助(H)", kInk);
    // The same pixels as the shown text, plus the line under "H" (x 30 to 35) on the cell's bottom row.
    for (int32_t x = 0; x < 60; ++x) {
        const bool underline = x >= 30 && x < 36;
        EXPECT_EQ(caption.GetPixel(x, 11) == kInk, underline || text.GetPixel(x, 11) == kInk) << x;
        for (int32_t y = 0; y < 11; ++y)
            ASSERT_EQ(caption.GetPixel(x, y), text.GetPixel(x, y)) << x << "," << y;
    }
}

}  // namespace
}  // namespace win32
