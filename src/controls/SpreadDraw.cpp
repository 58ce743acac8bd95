// Drawing the spreadsheet grid onto a raster surface.
#include <string>
#include <vector>

#include "controls/Spread.h"
#include "win32/System.h"
#include "win32/Window.h"

namespace controls {

namespace {

using win32::COLORREF;
using win32::RECT;
using win32::Surface;

constexpr int32_t kPad = 2;  // between a cell's text and its edges

// A row or column as it lands on the surface, in pixels (to exclusive).
struct Span {
    int32_t index;
    int32_t from, to;
};

// The spans of the header (0) and then of first..last, sizes in twips, until the surface's edge; what takes
// no room has no span. Edges are rounded from the running total in twips, so that they fall where hit testing
// finds them.
template <class Size>
std::vector<Span> Spans(int32_t first, int32_t last, int32_t limit, Size size) {
    std::vector<Span> spans;
    double edge = 0;
    auto add = [&](int32_t index) {
        int32_t from = forms::ToPixels(edge);
        edge += size(index);
        int32_t to = forms::ToPixels(edge);
        if (to > from) spans.push_back({index, from, to});
        return to < limit;
    };
    if (!add(0)) return spans;
    for (int32_t i = first; i <= last; ++i)
        if (!add(i)) break;
    return spans;
}

// The header label a spreadsheet shows where none is set: A, B, ..., Z, AA, ... above the columns.
std::string ColumnLetters(int32_t col) {
    std::string letters;
    for (; col > 0; col = (col - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (col - 1) % 26));
    return letters;
}

}  // namespace

void Spread::Draw(Surface& s) const {
    const COLORREF back = win32::ResolveColor(BackColor()), fore = win32::ResolveColor(ForeColor()),
                   shadow = win32::ResolveColor(ShadowColor), shadowDark = win32::ResolveColor(ShadowDark),
                   grid = win32::ResolveColor(GridColor), selBack = win32::ResolveColor(SelBackColor),
                   selFore = win32::ResolveColor(SelForeColor);
    // Row mode, single, multiple and extended selection show the active row selected.
    const bool rowMode = OperationMode >= 2;
    s.Fill(back);
    const auto cols = Spans(1, maxCols_, s.Width(), [this](int32_t c) { return ShownColWidth(c); });
    const auto rows = Spans(topRow_, maxRows_, s.Height(), [this](int32_t r) { return ShownRowHeight(r); });
    for (const Span& row : rows) {
        for (const Span& col : cols) {
            const RECT cell{col.from, row.from, col.to, row.to};
            const bool header = row.index == 0 || col.index == 0;
            const bool selected = !header && rowMode && row.index == activeRow_;
            s.FillRect(cell, header ? shadow : selected ? selBack : back);
            const COLORREF line = header ? shadowDark : grid;
            s.FillRect(RECT{cell.right - 1, cell.top, cell.right, cell.bottom}, line);
            s.FillRect(RECT{cell.left, cell.bottom - 1, cell.right, cell.bottom}, line);

            std::string text = GetText(col.index, row.index);
            if (text.empty() && header && (row.index | col.index) != 0)
                text = row.index == 0 ? ColumnLetters(col.index) : std::to_string(row.index);
            if (text.empty()) continue;
            const vb::Variant* value = Value(col.index, row.index);
            const bool number = value && IsNumber(*value);
            const RECT box{cell.left + kPad, cell.top, cell.right - 1 - kPad, cell.bottom - 1};
            const int32_t width = Surface::TextWidth(text);
            const int32_t x = header   ? (box.left + box.right - width) / 2
                              : number ? box.right - width
                                       : box.left;
            const int32_t y = box.top + (box.height() - Surface::kCellHeight) / 2;
            s.DrawText(x, y, text, selected ? selFore : fore, box);
        }
    }
}

void Spread::Erase() {
    if (win32::Surface* surface = win32::Windows().SurfaceOf(hWnd())) Draw(*surface);
}

}  // namespace controls
