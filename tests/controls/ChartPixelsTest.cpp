// Pictures pinned to the pixel: charts of every layout and the surface's primitives, drawn into surfaces and
// compared by a hash of their pixels. The drawing code is tuned for speed; any change to a single pixel of
// these scenes shows here with the scene's name. The glyphs beyond ASCII come from a made-up source (odd
// offsets, overhangs, missing characters), so the pictures do not depend on the installed font.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "com/Object.h"
#include "controls/Chart.h"
#include "win32/Glyphs.h"
#include "win32/Surface.h"

namespace controls {
namespace {

using win32::COLORREF;
using win32::RECT;
using win32::RGB;
using win32::Surface;

// Glyphs whose ink follows the code point: some narrow, some as wide as two cells, some reaching outside
// their cell on the left and top, every seventh character missing (drawn as a box).
class PatternGlyphs final : public win32::GlyphSource {
public:
    // Another seed gives other ink.
    explicit PatternGlyphs(uint32_t seed = 0) : seed_(seed) {}
    // Every code point divisible by 7 gets nullptr, so the surface draws its box for a missing
    // glyph: '#' (35) and '*' (42) are missing, 'A' (65) is not. Any other glyph is built on its
    // first lookup and cached in glyphs_, so later calls return the same pointer with the same
    // ink.
    const win32::Glyph* Find(char32_t c) override {
        if (c % 7 == 0) return nullptr;
        // operator[] inserts an empty slot on the first lookup of c; the null test below tells
        // that new slot from one already filled.
        auto& slot = glyphs_[c];
        if (!slot) {
            auto g = std::make_unique<win32::Glyph>();
            // Adding the seed before multiplying gives another seed other sizes, offsets and ink
            // for the same code point; the arithmetic is unsigned, so its wrap-around is defined.
            const uint32_t h = (static_cast<uint32_t>(c) + seed_) * 2654435761u;
            // Code points from 0x2000 up are wide: 11 to 13 pixels of ink on an advance of 12, so
            // some ink overhangs the next cell. Narrow glyphs are 5 wide on an advance of 6.
            const bool wide = c >= 0x2000;
            g->width = wide ? 11 + static_cast<int32_t>(h % 3) : 5;
            // Height, left and top come from separate groups of hash bits, so each varies on its
            // own: height is 9 to 12.
            g->height = 9 + static_cast<int32_t>((h >> 4) % 4);
            // left and top each fall in -1..1; -1 puts ink one pixel outside the cell on that
            // side.
            g->left = static_cast<int32_t>((h >> 8) % 3) - 1;
            g->top = static_cast<int32_t>((h >> 12) % 3) - 1;
            g->advance = wide ? 12 : 6;
            // One entry per pixel of the glyph's width × height box.
            g->ink.resize(static_cast<size_t>(g->width * g->height));
            // Setting the low bit keeps the generator's state nonzero; started from zero, the
            // shifts and xors would stay at zero and the glyph would have no ink.
            uint32_t bits = h | 1;
            for (auto& p : g->ink) {
                bits ^= bits << 13, bits ^= bits >> 17, bits ^= bits << 5;
                // A pixel is ink when either of the two low bits is set, which is three of the
                // four cases.
                p = (bits & 3) != 0;
            }
            slot = std::move(g);
        }
        return slot.get();
    }

private:
    uint32_t seed_;
    // Owns every glyph handed out. Map nodes do not move on insertion, so pointers returned by
    // Find stay valid while this source lives.
    std::map<char32_t, std::unique_ptr<win32::Glyph>> glyphs_;
};

// Folds the width, the height and then every pixel into one 64-bit value, feeding each 32-bit
// value a byte at a time from the lowest, xor then multiply. Hashing the size first keeps apart
// surfaces whose pixel sequences match but whose shapes differ, such as 2×3 and 3×2.
uint64_t HashOf(const Surface& s) {
    uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            h ^= (v >> (8 * i)) & 0xFF;
            h *= 1099511628211ull;
        }
    };
    mix(static_cast<uint32_t>(s.Width()));
    mix(static_cast<uint32_t>(s.Height()));
    for (COLORREF c : s.Pixels()) mix(c);
    return h;
}

// Fill colours only series 1 to 5 from this table; any later series keeps the colour the chart
// gives it.
constexpr COLORREF kSeriesColours[] = {RGB(254, 203, 0), RGB(90, 138, 205), RGB(3, 37, 105), RGB(208, 0, 0),
                                       RGB(71, 194, 0)};

// The analysis panel's preparation of its chart.
void Prepare(Chart& chart, bool receipts) {
    // Shared by the scenes and by the redraw test, so they all start from the same backdrop, grid
    // pens, gap and titles; a scene then changes only what it pins.
    chart.ShowLegend = true;
    chart.Backdrop().Frame().FrameColor().Set(43, 45, 1);
    chart.Backdrop().Fill().Style = FillBrush;
    auto& plot = chart.Plot();
    auto& valueAxis = plot.Axis(AxisValue);
    auto& categoryAxis = plot.Axis(AxisCategory);
    valueAxis.AxisGrid().MajorPen().Style = PenDot;
    categoryAxis.AxisGrid().MajorPen().VtColor().Set(192, 200, 202);
    valueAxis.AxisGrid().MajorPen().VtColor().Set(192, 200, 202);
    plot.BarGap = receipts ? 0 : 0.5;
    categoryAxis.AxisTitle().TextLayout().HorzAlignment = AlignRight;
    valueAxis.AxisTitle().Text = "金额";
}

// Sizes the grid before setting anything. Rows and columns are 1-based in the grid and 0-based in
// the vectors, so values must hold rows.size() rows of columns.size() entries each. A std::nullopt
// entry goes to SetValue unchanged, which gives the scenes with gaps.
void Fill(Chart& chart, const std::vector<std::string>& rows, const std::vector<std::string>& columns,
          const std::vector<std::vector<std::optional<double>>>& values) {
    auto& grid = chart.DataGrid();
    grid.SetRowCount(static_cast<int32_t>(rows.size()));
    grid.SetColumnCount(static_cast<int32_t>(columns.size()));
    for (int32_t r = 1; r <= grid.RowCount(); ++r) grid.SetRowLabel(r, 1, rows[r - 1]);
    for (int32_t c = 1; c <= grid.ColumnCount(); ++c) grid.SetColumnLabel(c, 1, columns[c - 1]);
    for (int32_t r = 1; r <= grid.RowCount(); ++r)
        for (int32_t c = 1; c <= grid.ColumnCount(); ++c) grid.SetValue(r, c, values[r - 1][c - 1]);
    // The series are read only after the grid is sized and filled, so the loop covers the series
    // of the new grid.
    auto& series = chart.Plot().SeriesCollection();
    for (int32_t i = 1; i <= series.Count(); ++i) {
        // The i <= 5 guard keeps i - 1 inside kSeriesColours.
        if (i <= 5) series.Item(i).DataPoints(-1).Brush().FillColor().Set(kSeriesColours[i - 1]);
        auto& label = series.Item(i).DataPoints(-1).DataPointLabel();
        label.LocationType = LabelOutside;
        label.ValueFormat = "#,##0.00";
        label.VtFont().VtColor().Set(34, 43, 144);
    }
}

// Starts from a surface filled with fill (white unless given) and draws over the whole of it
// unless area is given.
Surface Drawn(const Chart& chart, int32_t width, int32_t height, std::optional<RECT> area = std::nullopt,
              COLORREF fill = RGB(255, 255, 255)) {
    Surface s(width, height, fill);
    chart.Draw(s, area.value_or(RECT{0, 0, width, height}));
    return s;
}

// hash is the pinned value of HashOf for the picture that draw returns.
struct Scene {
    const char* name;
    std::function<Surface()> draw;
    uint64_t hash;
};

// Builds the list anew on each call, and each draw makes its own chart, so two calls to the same
// draw share no state.
std::vector<Scene> Scenes() {
    return {
        {"inventory layout",
         [] {
             auto chart = com::New<Chart>();
             Prepare(*chart, false);
             chart->Plot().Axis(AxisCategory).AxisTitle().Text = "仓库";
             Fill(*chart, {""}, {"一号库", "二号库", "三号库—", "四号库 A-1", "五号库", "六号库", "七号库"},
                  {{5000, 4000, 2500, 1200.5, 800, 600, 300}});
             return Drawn(*chart, 384, 251);
         },
         0xfea1abc2fa6424b2ull},
        {"receipts layout, long names cut to their slot",
         [] {
             auto chart = com::New<Chart>();
             Prepare(*chart, true);
             Fill(*chart, {"客户甲有限公司", "客户乙..", "Customer with a long name"}, {"应收", "实收"},
                  {{137656.51, 87386.2}, {9422.6, 69322.67}, {28111.05, std::nullopt}});
             return Drawn(*chart, 384, 251);
         },
         0x53e564ebe57a1c2bull},
        {"negative values, set scale, vertical title, dashed and solid grids, no legend",
         [] {
             auto chart = com::New<Chart>();
             Prepare(*chart, false);
             chart->ShowLegend = false;
             auto& value = chart->Plot().Axis(AxisValue);
             value.ValueScale().Auto = false;
             value.ValueScale().Minimum = -50;
             value.ValueScale().Maximum = 150;
             value.ValueScale().MajorDivision = 4;
             value.AxisGrid().MajorPen().Style = PenDash;
             value.AxisTitle().TextLayout().Orientation = TextVertical;
             value.AxisTitle().Text = "数量 qty";
             chart->Plot().Axis(AxisCategory).AxisGrid().MajorPen().Style = PenSolid;
             chart->Plot().Axis(AxisCategory).AxisTitle().Text = "left title";
             chart->Plot().Axis(AxisCategory).AxisTitle().TextLayout().HorzAlignment = AlignLeft;
             Fill(*chart, {"a", "b", "c", "d"}, {"x", "y"},
                  {{-30, 120}, {75.25, -49.5}, {std::nullopt, 0}, {200, -80}});
             chart->Plot().SeriesCollection().Item(2).DataPoints(-1).DataPointLabel().ValueFormat.clear();
             return Drawn(*chart, 300, 200);
         },
         0x8a847074b60ef3c4ull},
        {"plain backdrop, no frame, centred title, hidden scales, fractional ticks",
         [] {
             auto chart = com::New<Chart>();
             Prepare(*chart, false);
             chart->Backdrop().Fill().Style = FillNone;
             chart->Backdrop().Frame().Style = FrameNone;
             chart->Plot().Axis(AxisCategory).AxisTitle().Text = "物料 centre";
             chart->Plot().Axis(AxisCategory).AxisTitle().TextLayout().HorzAlignment = AlignCenter;
             chart->Plot().Axis(AxisCategory).AxisScale().Hide = true;
             Fill(*chart, {"r1", "r2"}, {"s1", "s2", "s3", "s4", "s5", "s6"},
                  {{0.3, 0.7, 1.1, 0.05, 0.9, 0.45}, {1.2, 0.01, 0.6, 0.8, 0.33, 1.05}});
             // The scene's picture shows both states at once: the left 210 columns are drawn with
             // the value scale shown, the rest with it hidden.
             Surface with = Drawn(*chart, 420, 260);
             chart->Plot().Axis(AxisValue).AxisScale().Hide = true;
             Surface without = Drawn(*chart, 420, 260);
             // Copies columns 0 to 209 of `with` onto `without` at the same place.
             without.Blit(with, RECT{0, 0, 210, 260}, 0, 0);
             return without;
         },
         0x2763faf19e94537full},
        {"areas reaching outside the surface, over a drawn picture, and too small for a plot",
         [] {
             auto chart = com::New<Chart>();
             Prepare(*chart, false);
             chart->Plot().Axis(AxisCategory).AxisTitle().Text = "物料";
             Fill(*chart, {""}, {"荧光笔 斜头 黄色", "订书钉 12号", "网线 超六类 3米"}, {{1811, 1125, 358}});
             // Four drawings onto one surface over a drawn rectangle: two areas reaching past the
             // surface's edges, then areas of 35×25 and 20×2 pixels, too small for a plot.
             Surface s(260, 180, RGB(10, 20, 30));
             s.FillRect({20, 20, 240, 160}, RGB(200, 100, 50));
             chart->Draw(s, {-40, -25, 200, 150});
             chart->Draw(s, {150, 90, 420, 300});
             chart->Draw(s, {5, 150, 40, 175});
             chart->Draw(s, {230, 10, 250, 12});
             return s;
         },
         0x98efefafdb5c0a94ull},
        {"surface primitives",
         [] {
             Surface s(97, 61, RGB(1, 2, 3));
             s.FillRect({-5, -5, 10, 10}, RGB(255, 0, 0));
             s.FillRect({90, 50, 200, 200}, RGB(0, 255, 0));
             s.FillRect({30, 30, 20, 40}, RGB(0, 0, 255));  // inverted: nothing
             s.FillRect({40, 5, 41, 60}, RGB(9, 9, 9));
             s.FrameRect({12, 12, 50, 30}, RGB(100, 100, 0));
             s.FrameRect({60, -3, 120, 20}, RGB(100, 0, 100));
             s.Bevel({14, 34, 80, 58}, RGB(255, 255, 255), RGB(128, 128, 128));
             s.Line({0, 60}, {96, 0}, RGB(7, 77, 177));
             s.Line({-1000, 5}, {1000, 40}, RGB(200, 200, 0), true);
             s.Line({50, -100}, {52, 100}, RGB(0, 200, 200));
             // Starts at (-3, -2), so the first point falls outside the surface.
             for (int i = 0; i < 20; ++i) s.SetPixel(i * 5 - 3, i * 3 - 2, RGB(i * 10, 255 - i * 10, 128));
             Surface stamp(9, 7, RGB(250, 250, 250));
             stamp.FillRect({2, 2, 7, 5}, RGB(30, 60, 90));
             s.Blit(stamp, 85, 55);
             s.Blit(stamp, -4, 20, RGB(250, 250, 250));
             s.Blit(stamp, RECT{1, 1, 20, 6}, 60, 40);
             Surface scaled = s.Scaled(130, 45);
             scaled.Resize(140, 70, true, RGB(40, 40, 40));
             scaled.Blit(s.Scaled(33, 21), 100, 44);
             return scaled;
         },
         0x1690f3ab53821f62ull},
        {"text: ASCII, wide and missing glyphs, stray bytes, bold, clips and captions",
         [] {
             Surface s(200, 130, RGB(250, 250, 240));
             std::string ascii;
             for (char c = ' '; c <= '~'; ++c) ascii += c;
             // Starting at (-3, -2) cuts the first glyphs at the left and top edges.
             s.DrawText(-3, -2, ascii.substr(0, 40), RGB(0, 0, 0));
             s.DrawText(2, 10, ascii.substr(40), RGB(0, 0, 160), std::nullopt, true);
             // Mixes wide glyphs with a tab and a control character.
             s.DrawText(4, 24, "中文 abc—…「」\t\x01z", RGB(120, 0, 0));
             s.DrawText(4, 38, "bad \xff\xfe bytes \xe4\xb8 end", RGB(0, 90, 0));
             s.DrawText(10, 52, "clipped 宋体 text 9,999.00", RGB(0, 0, 0), RECT{14, 55, 90, 60});
             s.DrawText(150, 52, "right edge 右边", RGB(0, 0, 0), RECT{-10, -10, 400, 400}, true);
             s.DrawText(20, 124, "bottom 底部", RGB(60, 60, 60));
             s.DrawText(-7, 66, "left 左", RGB(60, 0, 60), RECT{0, 68, 30, 75}, true);
             // A doubled ampersand and ampersands before Latin, wide and final characters pin how
             // caption markup is drawn.
             s.DrawCaption(4, 80, "&File && 文&件 &x", RGB(0, 0, 0));
             s.DrawCaption(4, 94, "E&xit 退出(&Q)", RGB(0, 0, 0), RECT{10, 90, 40, 105});
             s.DrawCaption(4, 108, "Clip&ped", RGB(0, 0, 0), RECT{0, 100, 200, 115}, true);
             return s;
         },
         0x1ca76cb072af6af3ull},
    };
}

class ChartPixels : public ::testing::Test {
protected:
    // Each test starts with the seed-0 source and ends with none, so a source swapped in during a
    // test does not reach the next one.
    void SetUp() override { win32::SetGlyphSource(std::make_unique<PatternGlyphs>()); }
    void TearDown() override { win32::SetGlyphSource(nullptr); }
};

// On a mismatch the message gives the scene's name and its new hash in the same literal form as
// Scene::hash.
TEST_F(ChartPixels, EveryScenesPicturesStaysTheSame) {
    for (const Scene& scene : Scenes()) {
        const uint64_t hash = HashOf(scene.draw());
        char text[32];
        // 32 bytes hold "0x", 16 hex digits, "ull" and the terminator, 22 in all.
        std::snprintf(text, sizeof text, "0x%016llxull", static_cast<unsigned long long>(hash));
        EXPECT_EQ(hash, scene.hash) << scene.name << ": now " << text;
    }
}

// Draws each scene twice and compares the surfaces, so any state kept between drawings that
// changes a pixel fails here.
TEST_F(ChartPixels, DrawingTwiceGivesTheSamePicture) {
    for (const Scene& scene : Scenes()) EXPECT_EQ(scene.draw(), scene.draw()) << scene.name;
}

// A chart drawn again onto the surface that holds its last picture may keep those pixels only when they are
// still exactly what a fresh drawing gives: whatever happened in between, the second drawing matches a
// drawing of the chart as it is now onto a new surface.
TEST_F(ChartPixels, DrawingAgainOntoItsOwnPictureMatchesAFreshDrawing) {
    // Builds the same chart on each call, so the chart drawn twice and the fresh chart start with
    // equal content.
    const auto make = [] {
        auto chart = com::New<Chart>();
        Prepare(*chart, false);
        chart->Plot().Axis(AxisCategory).AxisTitle().Text = "物料";
        Fill(*chart, {""}, {"螺丝 M3", "垫片", "弹簧—", "轴承 6204"}, {{120, -35.5, 80, 12}});
        return chart;
    };
    const RECT all{0, 0, 300, 200};
    // In "the same data set again", cell (1, 2) already holds -35.5 from make, so the second
    // drawing sees a write that changes no value.
    const std::vector<std::pair<const char*, std::function<void(Chart&, Surface&)>>> between = {
        {"nothing", [](Chart&, Surface&) {}},
        {"the same data set again", [](Chart& c, Surface&) { c.DataGrid().SetValue(1, 2, -35.5); }},
        {"a value", [](Chart& c, Surface&) { c.DataGrid().SetValue(1, 2, 35.5); }},
        {"a label", [](Chart& c, Surface&) { c.DataGrid().SetColumnLabel(1, 1, "螺母 M3"); }},
        {"a colour",
         [](Chart& c, Surface&) {
             c.Plot().SeriesCollection().Item(3).DataPoints(-1).Brush().FillColor().Set(1, 2, 3);
         }},
        {"a pixel of the surface", [](Chart&, Surface& s) { s.SetPixel(150, 100, RGB(1, 2, 3)); }},
        {"the surface filled", [](Chart&, Surface& s) { s.Fill(RGB(1, 2, 3)); }},
        {"the surface blitted over",
         [](Chart&, Surface& s) { s.Blit(Surface(20, 20, RGB(1, 2, 3)), 40, 40); }},
        {"another chart drawn there",
         [](Chart&, Surface& s) {
             auto other = com::New<Chart>();
             other->Draw(s, {0, 0, 300, 200});
         }},
        {"the glyph source",
         [](Chart&, Surface&) { win32::SetGlyphSource(std::make_unique<PatternGlyphs>(1)); }},
    };
    for (const auto& [name, change] : between) {
        // Reset on every pass, because the last case swaps in the seed-1 source; the source left
        // after the loop is cleared by TearDown.
        win32::SetGlyphSource(std::make_unique<PatternGlyphs>());
        auto chart = make();
        Surface s(300, 200);
        chart->Draw(s, all);
        // Runs between the two drawings onto s; chart edits, surface edits and the glyph swap each
        // reach the second drawing this way.
        change(*chart, s);
        chart->Draw(s, all);

        auto fresh = make();
        Surface scratch(300, 200);
        // The same change goes to the fresh chart: chart edits and a glyph-source swap reach it
        // too, while surface edits land on scratch and do not touch the surface it is drawn on.
        change(*fresh, scratch);
        // Drawn gives the fresh chart a new white surface, so s must match a drawing that starts
        // from none of s's earlier pixels.
        EXPECT_EQ(s, Drawn(*fresh, 300, 200)) << name;
    }
}

}  // namespace
}  // namespace controls
