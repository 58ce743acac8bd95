// Drawing the bar chart onto a raster surface.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "controls/Chart.h"
#include "runtime/Conversion.h"
#include "runtime/Format.h"
#include "runtime/Strings.h"
#include "win32/Glyphs.h"
#include "win32/System.h"

namespace controls {

namespace {

using win32::COLORREF;
using win32::RECT;
using win32::RGB;
using win32::Surface;

constexpr int kPad = 8;                      // around the whole chart and between its parts
constexpr int kGap = 4;                      // between a text and what it labels
constexpr int kText = Surface::kCellHeight;  // one line of text
constexpr int kWideChar = 2 * Surface::kCellWidth;
constexpr int kSwatch = 10;  // a legend entry's colour square
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGridGrey = RGB(192, 192, 192);

struct Scale {
    double min = 0, max = 1, step = 1;
    int Divisions() const { return static_cast<int>(std::lround((max - min) / step)); }
};

// From 0 (or the lowest value, when below) to a round number at or above the highest value, in about five
// steps of 1, 2, 2.5 or 5 times a power of ten.
Scale AutoScale(double lo, double hi) {
    lo = std::min(lo, 0.0);
    hi = std::max(hi, 0.0);
    if (hi - lo <= 0) hi = lo + 1;
    double raw = (hi - lo) / 5;
    double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double f = raw / magnitude;
    double step = (f <= 1 ? 1 : f <= 2 ? 2 : f <= 2.5 ? 2.5 : f <= 5 ? 5 : 10) * magnitude;
    return {std::floor(lo / step) * step, std::ceil(hi / step) * step, step};
}

std::string TickText(double v) {
    return vb::Format(v, std::abs(v - std::round(v)) < 1e-9 ? "#,##0" : "#,##0.##");
}

// A line one pixel thick in a pen style: solid, dashed (four on, two off) or dotted (every other pixel). It
// runs along x when x1 > x0, else along y when y1 > y0, from (x0, y0) and as long as the longer span.
void StyledLine(Surface& s, int x0, int y0, int x1, int y1, COLORREF c, int32_t style) {
    if (style == PenNone) return;
    const int length = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    const bool alongX = x1 > x0, alongY = y1 > y0;
    if (alongX != alongY && style != PenDot) {
        // Straight solid stretches (the whole line, or each dash) are filled as rectangles.
        const int run = style == PenDash ? 4 : length, period = style == PenDash ? 6 : length;
        for (int i = 0; i < length; i += period) {
            const int end = std::min(i + run, length);
            s.FillRect(alongX ? RECT{x0 + i, y0, x0 + end, y0 + 1} : RECT{x0, y0 + i, x0 + 1, y0 + end}, c);
        }
        return;
    }
    for (int i = 0; i < length; ++i) {
        bool on = style == PenDot ? i % 2 == 0 : style == PenDash ? i % 6 < 4 : true;
        if (on) s.SetPixel(x0 + (alongX ? i : 0), y0 + (alongY ? i : 0), c);
    }
}

// The text cut to at most width pixels.
std::string Fit(const std::string& text, int width) {
    std::string fitted = text;
    for (int32_t n = vb::Len(text); n > 0 && Surface::TextWidth(fitted) > width; --n)
        fitted = vb::Left(text, n - 1);
    return fitted;
}

}  // namespace

// The drawing steps of a picture in order. Laying out the chart costs a fraction of putting it into pixels,
// so the steps are collected first: the same steps onto the same untouched pixels need not be painted again.
struct Chart::Picture {
    struct Step {
        enum class Kind : uint8_t { Fill, Frame, Text, Line } kind;
        // Fill and Frame: the rectangle; Text: its top-left at (x0, y0); Line: from (x0, y0) to (x1, y1).
        int32_t x0, y0, x1, y1;
        COLORREF colour;
        int32_t style;  // Line's pen
        std::string text;
        bool operator==(const Step&) const = default;
    };
    std::vector<Step> steps;
    uint64_t glyphs = 0;  // the glyph source the text is drawn from

    void FillRect(const RECT& r, COLORREF c) {
        steps.push_back({Step::Kind::Fill, r.left, r.top, r.right, r.bottom, c, 0, {}});
    }
    void FrameRect(const RECT& r, COLORREF c) {
        steps.push_back({Step::Kind::Frame, r.left, r.top, r.right, r.bottom, c, 0, {}});
    }
    void DrawText(int x, int y, std::string text, COLORREF c) {
        steps.push_back({Step::Kind::Text, x, y, 0, 0, c, 0, std::move(text)});
    }
    void Line(int x0, int y0, int x1, int y1, COLORREF c, int32_t style) {
        steps.push_back({Step::Kind::Line, x0, y0, x1, y1, c, style, {}});
    }
    bool operator==(const Picture&) const = default;

    void Paint(Surface& s) const {
        for (const Step& step : steps) {
            switch (step.kind) {
                case Step::Kind::Fill:
                    s.FillRect({step.x0, step.y0, step.x1, step.y1}, step.colour);
                    break;
                case Step::Kind::Frame:
                    s.FrameRect({step.x0, step.y0, step.x1, step.y1}, step.colour);
                    break;
                case Step::Kind::Text:
                    s.DrawText(step.x0, step.y0, step.text, step.colour);
                    break;
                case Step::Kind::Line:
                    StyledLine(s, step.x0, step.y0, step.x1, step.y1, step.colour, step.style);
                    break;
            }
        }
    }
};

struct Chart::Drawn {
    Picture last, next;
    uint64_t stamp = 0;  // the surface's mark after last was painted
};

COLORREF Chart::DefaultSeriesColor(int32_t series) {
    static constexpr COLORREF palette[] = {RGB(51, 102, 204), RGB(220, 57, 18), RGB(255, 153, 0),
                                           RGB(16, 150, 24),  RGB(153, 0, 153), RGB(0, 153, 198),
                                           RGB(221, 68, 119), RGB(102, 170, 0)};
    constexpr int32_t n = sizeof(palette) / sizeof(palette[0]);
    return palette[((series - 1) % n + n) % n];
}

void Chart::Draw(Surface& surface, const RECT& area) const {
    if (!drawn_) drawn_ = std::make_shared<Drawn>();
    Drawn& d = *drawn_;
    d.next.steps.clear();
    Compose(d.next, area);
    d.next.glyphs = win32::GlyphSourceGeneration();
    if (d.stamp != 0 && surface.Stamp() == d.stamp && d.next == d.last) return;
    d.next.Paint(surface);
    std::swap(d.last, d.next);
    d.stamp = surface.Seal();
}

void Chart::Compose(Picture& s, const RECT& area) const {
    const chart::DataGrid& grid = *grid_;
    const chart::Plot& plot = *plot_;
    const int32_t rows = grid.RowCount(), columns = grid.ColumnCount();
    auto seriesColour = [&](int32_t c) {
        return plot.SeriesCollection().Item(c).AllPoints().Brush().FillColor().Or(DefaultSeriesColor(c));
    };

    // Backdrop and frame.
    const chart::Fill& fill = backdrop_->Fill();
    s.FillRect(area, fill.Style == FillBrush ? fill.Brush().FillColor().Or(kWhite)
                                             : win32::ResolveColor(BackColor()));
    if (backdrop_->Frame().Style != FrameNone) s.FrameRect(area, backdrop_->Frame().FrameColor().Or(kBlack));
    int left = area.left + kPad, top = area.top + kPad, right = area.right - kPad,
        bottom = area.bottom - kPad;

    // The legend at the right names the series.
    if (ShowLegend && legend_->Location().Visible && columns > 0) {
        int textWidth = 0;
        for (int32_t c = 1; c <= columns; ++c)
            textWidth = std::max(textWidth, Surface::TextWidth(grid.ColumnLabel(c)));
        int x = right - kSwatch - kGap - textWidth;
        int y = top + (bottom - top - (columns * (kText + kGap) - kGap)) / 2;
        for (int32_t c = 1; c <= columns; ++c, y += kText + kGap) {
            s.FillRect({x, y + 1, x + kSwatch, y + 1 + kSwatch}, seriesColour(c));
            s.DrawText(x + kSwatch + kGap, y, grid.ColumnLabel(c), kBlack);
        }
        right = x - 2 * kPad;
    }

    // The value axis title stands above the axis, or down its left side when vertical.
    const chart::Axis& valueAxis = plot.Axis(AxisValue);
    const chart::Axis& categoryAxis = plot.Axis(AxisCategory);
    const chart::AxisTitle& valueTitle = valueAxis.AxisTitle();
    if (valueTitle.Visible && !valueTitle.Text.empty()) {
        COLORREF colour = valueTitle.VtFont().VtColor().Or(kBlack);
        if (valueTitle.TextLayout().Orientation == TextVertical) {
            int32_t n = vb::Len(valueTitle.Text);
            int y = top + (bottom - top - n * kText) / 2;
            for (int32_t i = 1; i <= n; ++i, y += kText)
                s.DrawText(left, y, vb::Mid(valueTitle.Text, i, 1), colour);
            left += kWideChar + kGap;
        } else {
            s.DrawText(left, top, valueTitle.Text, colour);
            top += kText + kGap;
        }
    }
    top += kText + kGap;  // room for the value labels of the tallest bars

    const chart::AxisTitle& categoryTitle = categoryAxis.AxisTitle();
    const bool showCategoryTitle = categoryTitle.Visible && !categoryTitle.Text.empty();
    const int categoryTitleY = bottom - kText;
    if (showCategoryTitle) bottom -= kText + kGap;
    const bool showCategories = !categoryAxis.AxisScale().Hide;
    if (showCategories) bottom -= kText + kGap;

    // The value scale: from the data, or as set.
    double lo = 0, hi = 0;
    for (int32_t r = 1; r <= rows; ++r)
        for (int32_t c = 1; c <= columns; ++c)
            if (auto v = grid.Value(r, c)) {
                lo = std::min(lo, *v);
                hi = std::max(hi, *v);
            }
    const chart::ValueScale& vs = valueAxis.ValueScale();
    Scale scale = AutoScale(lo, hi);
    if (!vs.Auto && vs.Maximum > vs.Minimum && vs.MajorDivision > 0)
        scale = {vs.Minimum, vs.Maximum, (vs.Maximum - vs.Minimum) / vs.MajorDivision};

    const bool showTicks = !valueAxis.AxisScale().Hide;
    std::vector<std::string> ticks;
    if (showTicks) {
        int tickWidth = 0;
        ticks.reserve(static_cast<size_t>(std::max(scale.Divisions() + 1, 0)));
        for (int i = 0; i <= scale.Divisions(); ++i) {
            ticks.push_back(TickText(scale.min + i * scale.step));
            tickWidth = std::max(tickWidth, Surface::TextWidth(ticks.back()));
        }
        left += tickWidth + kGap;
    }
    if (right - left < 1 || bottom - top < 1) return;  // no room for a plot

    auto yOf = [&](double v) {
        v = std::clamp(v, scale.min, scale.max);
        return bottom -
               static_cast<int>(std::lround((v - scale.min) / (scale.max - scale.min) * (bottom - top)));
    };
    const int base = yOf(0);

    // Grid lines and tick labels of the value axis.
    const chart::Pen& valuePen = valueAxis.AxisGrid().MajorPen();
    for (int i = 0; i <= scale.Divisions(); ++i) {
        double t = scale.min + i * scale.step;
        int y = yOf(t);
        if (y != base) s.Line(left, y, right, y, valuePen.VtColor().Or(kGridGrey), valuePen.Style);
        if (showTicks) {
            const std::string& text = ticks[static_cast<size_t>(i)];
            s.DrawText(left - kGap - Surface::TextWidth(text), y - kText / 2, text, kBlack);
        }
    }

    // The bars: a category per row, a bar per series; bars of a category are BarGap bar widths apart and
    // half a bar width from the category's edges.
    if (rows > 0 && columns > 0) {
        const double slot = static_cast<double>(right - left) / rows;
        const double gap = std::max(0.0, plot.BarGap);
        const double bar = slot / (columns + (columns - 1) * gap + 1);
        const chart::Pen& categoryPen = categoryAxis.AxisGrid().MajorPen();
        for (int32_t r = 1; r < rows; ++r) {
            int x = left + static_cast<int>(std::lround(r * slot));
            s.Line(x, top, x, bottom, categoryPen.VtColor().Or(kGridGrey), categoryPen.Style);
        }
        for (int32_t r = 1; r <= rows; ++r) {
            for (int32_t c = 1; c <= columns; ++c) {
                auto v = grid.Value(r, c);
                if (!v) continue;
                double x0 = left + (r - 1) * slot + bar / 2 + (c - 1) * bar * (1 + gap);
                int bx0 = static_cast<int>(std::lround(x0));
                int bx1 = std::max(bx0 + 1, static_cast<int>(std::lround(x0 + bar)));
                int y = yOf(*v);
                s.FillRect({bx0, std::min(y, base), bx1, std::max(y, base)}, seriesColour(c));

                const chart::DataPointLabel& label =
                    plot.SeriesCollection().Item(c).AllPoints().DataPointLabel();
                if (label.LocationType != LabelOutside || !(label.Component & LabelValue)) continue;
                std::string text =
                    label.ValueFormat.empty() ? vb::CStr(*v) : vb::Format(*v, label.ValueFormat);
                int tx = (bx0 + bx1) / 2 - Surface::TextWidth(text) / 2;
                int ty = *v >= 0 ? y - kText - 1 : y + 1;
                s.DrawText(tx, ty, text, label.VtFont().VtColor().Or(kBlack));
            }
            if (showCategories) {
                std::string text = Fit(grid.RowLabel(r), static_cast<int>(slot));
                int x = left + static_cast<int>(std::lround((r - 0.5) * slot)) - Surface::TextWidth(text) / 2;
                s.DrawText(x, bottom + kGap, text, kBlack);
            }
        }
    }

    // The axes over the bars' feet.
    s.Line(left - 1, top, left - 1, bottom + 1, kBlack, PenSolid);
    s.Line(left - 1, base, right, base, kBlack, PenSolid);

    if (showCategoryTitle) {
        int width = Surface::TextWidth(categoryTitle.Text);
        int32_t align = categoryTitle.TextLayout().HorzAlignment;
        int x = align == AlignLeft ? left : align == AlignRight ? right - width : (left + right - width) / 2;
        s.DrawText(x, categoryTitleY, categoryTitle.Text, categoryTitle.VtFont().VtColor().Or(kBlack));
    }
}

}  // namespace controls
