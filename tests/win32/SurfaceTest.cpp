// Raster surface: clipping, blits, text and PNG files.
#include "win32/Surface.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <utility>
#include <vector>

#include "runtime/Error.h"
#include "support/TempHome.h"
#include "win32/Glyphs.h"

namespace win32 {
namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// Coordinates of every pixel of the given colour, row by row.
std::vector<POINT> PixelsOf(const Surface& s, COLORREF c) {
    std::vector<POINT> out;
    for (int32_t y = 0; y < s.Height(); ++y)
        for (int32_t x = 0; x < s.Width(); ++x)
            if (s.GetPixel(x, y) == c) out.push_back({x, y});
    return out;
}

// Out-of-range SetPixel returns false and GetPixel returns CLR_INVALID. FillRect clips with the
// right and bottom edges excluded, so {-5,-5,2,1} paints only (0,0) and (1,0), and {3,2,100,100}
// on a 4x3 surface paints only (3,2). A rectangle whose right edge is left of its left edge draws
// nothing, and a negative width gives a surface of width 0.
TEST(Surface, DrawingClipsToTheSurface) {
    Surface s(4, 3);
    EXPECT_FALSE(s.SetPixel(4, 0, kRed));
    EXPECT_FALSE(s.SetPixel(-1, 0, kRed));
    EXPECT_EQ(s.GetPixel(0, 3), CLR_INVALID);
    s.FillRect({-5, -5, 2, 1}, kRed);
    EXPECT_EQ(PixelsOf(s, kRed), (std::vector<POINT>{{0, 0}, {1, 0}}));
    s.FillRect({3, 2, 100, 100}, kBlue);
    EXPECT_EQ(PixelsOf(s, kBlue), (std::vector<POINT>{{3, 2}}));
    s.FillRect({2, 2, 1, 1}, kBlue);  // inverted: nothing
    EXPECT_EQ(PixelsOf(s, kBlue).size(), 1u);
    EXPECT_EQ(Surface(-3, 2).Width(), 0);
}

// FrameRect draws a one-pixel border along the rectangle's inside edges with right and bottom
// excluded, so {1,1,5,4} covers x 1 to 4 and y 1 to 3.
TEST(Surface, FrameLiesInsideTheRectangle) {
    Surface s(6, 5);
    s.FrameRect({1, 1, 5, 4}, kRed);
    EXPECT_EQ(
        PixelsOf(s, kRed),
        (std::vector<POINT>{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 2}, {4, 2}, {1, 3}, {2, 3}, {3, 3}, {4, 3}}));
}

// The plain walk of every pixel of the line, for comparison with the clipped one.
Surface NaiveLine(int32_t w, int32_t h, POINT from, POINT to, bool dotted) {
    Surface s(w, h);
    // This is the error-term walk with a = |dx| and b = |dy|, kept in int64 so that 2 * err cannot
    // overflow. The loop stops on reaching the end point without drawing it. A dotted line draws
    // every even step counted from the start, even off the surface, where SetPixel drops the
    // point.
    const int64_t a = std::abs(to.x - from.x), b = std::abs(to.y - from.y);
    const int64_t sx = from.x < to.x ? 1 : -1, sy = from.y < to.y ? 1 : -1;
    int64_t err = a - b, x = from.x, y = from.y;
    for (int64_t n = 0; x != to.x || y != to.y; ++n) {
        if (!dotted || n % 2 == 0) s.SetPixel(static_cast<int32_t>(x), static_cast<int32_t>(y), kRed);
        const int64_t e2 = 2 * err;
        if (e2 >= -b) err -= b, x += sx;
        if (e2 <= a) err += a, y += sy;
    }
    return s;
}

// There are 3000 random lines with ends from -60 to 80 around a 23x17 surface, every second one
// dotted. Line must clip, yet give the same pixels and the same dot phase as the full walk.
TEST(Surface, LinesMatchTheFullWalkWhereverTheyStart) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int32_t> coord(-60, 80);
    for (int i = 0; i < 3000; ++i) {
        const POINT from{coord(random), coord(random)}, to{coord(random), coord(random)};
        const bool dotted = i % 2 == 1;
        Surface s(23, 17);
        s.Line(from, to, kRed, dotted);
        ASSERT_EQ(s, NaiveLine(23, 17, from, to, dotted))
            << from.x << "," << from.y << " -> " << to.x << "," << to.y << (dotted ? " dotted" : "");
    }
}

// At the int32 limits a walk step by step would take about 4 billion steps, so Line has to clip
// first. The red diagonal covers (0,0) to (49,49), and the blue row then paints over (10,10),
// which leaves 50 blue and 49 red pixels.
TEST(Surface, LinesBetweenFarOffPointsFinishAtOnce) {
    Surface s(50, 50);
    s.Line({INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, kRed);
    s.Line({INT32_MAX, 10}, {INT32_MIN, 10}, kBlue);
    EXPECT_EQ(s.GetPixel(20, 20), kRed);
    EXPECT_EQ(s.GetPixel(20, 10), kBlue);
    EXPECT_EQ(PixelsOf(s, kBlue).size(), 50u);
    EXPECT_EQ(PixelsOf(s, kRed).size(), 49u);
}

TEST(Surface, ResizeKeepsOrClearsContent) {
    // Resize keeps the overlapping pixels and fills new ones with white when no colour is given.
    // With false as the third argument, every pixel takes the given colour: all 25 are blue.
    Surface s(3, 3, kRed);
    s.Resize(4, 2);
    EXPECT_EQ(s.GetPixel(2, 1), kRed);
    EXPECT_EQ(s.GetPixel(3, 0), kWhite);
    s.Resize(5, 5, false, kBlue);
    EXPECT_EQ(PixelsOf(s, kBlue).size(), 25u);

    // Surfaces nothing was drawn on yet: filled, resized and compared as drawn ones are.
    Surface blank(2, 2, kRed);
    blank.Fill(kBlue);
    blank.Resize(3, 2, true, kBlue);
    Surface drawn(3, 2, kWhite);
    drawn.FillRect({0, 0, 3, 2}, kBlue);
    // Equality compares pixels, so a surface filled and resized compares like one drawn with
    // FillRect.
    EXPECT_EQ(blank, drawn);
    blank.Resize(4, 2, true, kRed);
    EXPECT_EQ(blank.GetPixel(2, 1), kBlue);
    EXPECT_EQ(blank.GetPixel(3, 1), kRed);
    // Column 3 is red here, so it differs from an all-blue surface, while two zero-width surfaces
    // are equal whatever their colour, since neither has pixels.
    EXPECT_NE(blank, Surface(4, 2, kBlue));
    EXPECT_EQ(Surface(0, 3, kRed), Surface(0, 3, kBlue));
}

TEST(Surface, BlitClipsSourcePartAndDestination) {
    Surface src(3, 3, kRed);
    src.SetPixel(0, 0, kBlue);
    struct Case {
        RECT part;
        int32_t x, y;
        std::vector<POINT> red;
    };
    // Blit(src, part, x, y) copies part to (x, y), clipped by both the source and the destination.
    // In the third case only source x 0 to 1 of row 2 exists; part.left -1 maps to x 1, so those
    // pixels land at (2,0) and (3,0). In the second case only source (2,2) reaches the surface, at
    // (0,0).
    const Case cases[] = {
        // Whole source hanging over the right and bottom edges.
        {{0, 0, 3, 3}, 3, 3, {{4, 3}, {3, 4}, {4, 4}}},
        // Negative destination: the source's top-left is cut off, the blue corner with it.
        {{0, 0, 3, 3}, -2, -2, {{0, 0}}},
        // A part reaching outside the source only copies what exists, at the matching place.
        {{-1, 2, 2, 5}, 1, 0, {{2, 0}, {3, 0}}},
    };
    for (const auto& c : cases) {
        Surface dst(5, 5);
        dst.Blit(src, c.part, c.x, c.y);
        EXPECT_EQ(PixelsOf(dst, kRed), c.red) << c.x << "," << c.y;
    }
}

TEST(Surface, BlitSkipsTheTransparentColour) {
    Surface src(2, 1, kRed);
    src.SetPixel(1, 0, kWhite);
    Surface dst(2, 1, kBlue);
    // The fourth argument names a colour that is not copied, so the white source pixel leaves the
    // blue one beneath it.
    dst.Blit(src, 0, 0, kWhite);
    EXPECT_EQ(dst.GetPixel(0, 0), kRed);
    EXPECT_EQ(dst.GetPixel(1, 0), kBlue);
}

TEST(Surface, ScaledStretchesByNearestPixel) {
    Surface src(2, 1, kRed);
    src.SetPixel(1, 0, kBlue);
    // Each target pixel takes the nearest source pixel: columns 0 and 1 come from the red pixel
    // and columns 2 and 3 from the blue one, on both rows. An empty surface scales to white.
    const Surface big = src.Scaled(4, 2);
    EXPECT_EQ(PixelsOf(big, kRed), (std::vector<POINT>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
    EXPECT_EQ(Surface().Scaled(3, 3).GetPixel(1, 1), kWhite);
}

TEST(Surface, TextWidthCountsCellsPerCharacter) {
    EXPECT_EQ(Surface::TextWidth(""), 0);
    // The width is the number of cells times kCellWidth. A CJK character takes two cells, so the
    // four characters of the next line make 8. A byte that is not valid UTF-8 counts as one
    // character, and a cut-short sequence counts one per byte.
    EXPECT_EQ(Surface::TextWidth("Ab 1"), 4 * Surface::kCellWidth);
    EXPECT_EQ(Surface::TextWidth("经营分析"), 8 * Surface::kCellWidth);
    EXPECT_EQ(Surface::TextWidth("\xff"), Surface::kCellWidth);          // a stray byte is one character
    EXPECT_EQ(Surface::TextWidth("\xe7\xbb"), 2 * Surface::kCellWidth);  // cut short: byte by byte
}

// A glyph source without glyphs, for the duration of a test.
struct NoGlyphs final : GlyphSource {
    // Every lookup fails, so DrawText has to draw its fallback shapes.
    const Glyph* Find(char32_t) override { return nullptr; }
};
struct WithoutGlyphs {
    // The glyph source is set for the whole process. The destructor sets nullptr again, even when
    // an assertion ends the test early, so later tests do not keep NoGlyphs.
    WithoutGlyphs() { SetGlyphSource(std::make_unique<NoGlyphs>()); }
    ~WithoutGlyphs() { SetGlyphSource(nullptr); }
};

TEST(Surface, TextDrawsGlyphsAndBoxesOnlyInsideItsCells) {
    WithoutGlyphs noGlyphs;
    Surface s(40, Surface::kCellHeight, kWhite);
    const int32_t w = s.DrawText(0, 0, "I 中", kRed);
    // "I 中" takes 1 + 1 + 2 = 4 cells. The coordinates below assume cells 6 pixels wide: the space
    // covers x 6 to 11, and the box runs from x 12 to 23 with an empty inside at x 17.
    EXPECT_EQ(w, 4 * Surface::kCellWidth);
    const auto red = PixelsOf(s, kRed);
    ASSERT_FALSE(red.empty());
    for (const POINT& p : red) EXPECT_LT(p.x, w);
    // 'I' has a vertical stroke in the middle column; the space cell stays blank.
    EXPECT_EQ(s.GetPixel(2, 5), kRed);
    for (int32_t y = 0; y < Surface::kCellHeight; ++y)
        for (int32_t x = 6; x < 12; ++x) EXPECT_EQ(s.GetPixel(x, y), kWhite);
    // The wide character without a glyph shows as a box over its two cells.
    EXPECT_EQ(s.GetPixel(12, 6), kRed);
    EXPECT_EQ(s.GetPixel(22, 6), kRed);
    EXPECT_EQ(s.GetPixel(17, 6), kWhite);

    // Clipped to the first cell: the box of the wide character stays out.
    Surface clipped(40, Surface::kCellHeight, kWhite);
    // The clip rectangle only limits the pixels; the return value is still the full width.
    EXPECT_EQ(clipped.DrawText(0, 0, "I 中", kRed, RECT{0, 0, 6, 12}), w);
    for (const POINT& p : PixelsOf(clipped, kRed)) EXPECT_LT(p.x, 6);
    EXPECT_EQ(clipped.GetPixel(2, 5), kRed);
}

TEST(Surface, SealHoldsUntilThePixelsMayChange) {
    const std::vector<std::pair<const char*, std::function<void(Surface&)>>> changes = {
        {"SetPixel", [](Surface& s) { s.SetPixel(1, 1, kRed); }},
        {"FillRect",
         [](Surface& s) {
             s.FillRect({0, 0, 2, 2}, kRed);
         }},
        {"FrameRect",
         [](Surface& s) {
             s.FrameRect({0, 0, 4, 4}, kRed);
         }},
        {"Fill", [](Surface& s) { s.Fill(kWhite); }},
        {"Line",
         [](Surface& s) {
             s.Line({0, 0}, {5, 5}, kRed);
         }},
        {"DrawText", [](Surface& s) { s.DrawText(0, 0, "A", kRed); }},
        {"Blit", [](Surface& s) { s.Blit(Surface(2, 2, kBlue), 1, 1); }},
        {"Blit onto itself", [](Surface& s) { s.Blit(s, 1, 1, kRed); }},
        {"Resize to the same size", [](Surface& s) { s.Resize(s.Width(), s.Height()); }},
        {"assigned", [](Surface& s) { s = Surface(8, 8); }},
    };
    // Seal returns a nonzero mark that Stamp reports until the pixels may change. Reads keep it,
    // but each listed call resets it to 0, even when no pixel changes, as with white on white, a
    // resize to the same size or a blit onto itself. A later Seal never hands out the old mark
    // again.
    for (const auto& [name, change] : changes) {
        for (const bool drawnOn : {false, true}) {
            Surface s(8, 8);
            if (drawnOn) s.SetPixel(3, 3, kBlue);
            const uint64_t mark = s.Seal();
            EXPECT_NE(mark, 0u);
            EXPECT_EQ(s.Stamp(), mark) << name;
            (void)s.Pixels();
            EXPECT_EQ(s.GetPixel(3, 3), drawnOn ? kBlue : kWhite);
            EXPECT_EQ(s.Stamp(), mark) << name << ": reading is no change";
            change(s);
            EXPECT_EQ(s.Stamp(), 0u) << name;
            EXPECT_NE(s.Seal(), mark) << name << ": marks are not reused";
        }
    }
    Surface sealed(4, 4);
    sealed.Seal();
    // A copy does not carry the original's seal.
    const Surface copy = sealed;
    EXPECT_EQ(copy.Stamp(), 0u);
}

TEST(Surface, PngRoundTripIsPixelExact) {
    qavtest::TempHome home;
    Surface s(7, 5, RGB(1, 2, 3));
    s.SetPixel(0, 0, RGB(255, 0, 0));
    s.SetPixel(6, 4, RGB(0, 128, 255));
    s.DrawText(0, 0, "x", RGB(10, 20, 30));
    const auto file = home.path() / "shot.png";
    s.WritePng(file);
    // The PNG file keeps every colour exactly, so the read surface equals the one written.
    EXPECT_EQ(Surface::ReadPng(file), s);
}

TEST(Surface, PngFailuresRaiseFileErrors) {
    qavtest::TempHome home;
    // Returns the VB error number of what f throws, or 0 when nothing is thrown.
    auto number = [](auto&& f) {
        try {
            f();
        } catch (const vb::Error& e) {
            return e.Number();
        }
        return 0;
    };
    // A missing file raises FileNotFound, and a file that is not a PNG raises 481.
    EXPECT_EQ(number([&] { Surface::ReadPng(home.path() / "missing.png"); }), vb::ErrNum::FileNotFound);
    std::ofstream(home.path() / "bad.png") << "not a picture";
    EXPECT_EQ(number([&] { Surface::ReadPng(home.path() / "bad.png"); }), 481);
    // Writing into a missing folder, or writing a surface with no pixels, raises PathFileAccess.
    EXPECT_EQ(number([&] { Surface(2, 2).WritePng(home.path() / "no" / "dir.png"); }),
              vb::ErrNum::PathFileAccess);
    EXPECT_EQ(number([&] { Surface().WritePng(home.path() / "empty.png"); }), vb::ErrNum::PathFileAccess);
}

}  // namespace
}  // namespace win32
