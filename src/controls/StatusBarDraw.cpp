// Drawing the status bar's panels onto a raster surface.
#include "controls/StatusBar.h"
#include "win32/System.h"
#include "win32/Window.h"

namespace controls {

namespace {

using win32::COLORREF;
using win32::RECT;
using win32::Surface;

constexpr int32_t kPanelTop = 2;  // the bar's edge above the panels
constexpr int32_t kTextPad = 3;   // between a panel's edge and its text

}  // namespace

// Edges come from the running twip total, not from each width on its own, so rounding never adds
// up along the bar. With two panels of 1000 twips, the second runs from ToPixels(1000) to
// ToPixels(2000). The rectangles follow the collection's order, so rects[i] belongs to panel i +
// 1.
std::vector<RECT> StatusBar::PanelRects(int32_t height) const {
    std::vector<RECT> rects;
    double edge = 0;
    for (const auto& panel : *panels_) {
        const int32_t from = forms::ToPixels(edge);
        edge += panel->Width();
        rects.push_back(RECT{from, kPanelTop, forms::ToPixels(edge), height});
    }
    return rects;
}

void StatusBar::Draw(Surface& s) const {
    const COLORREF face = win32::ResolveColor(BackColor()), text = win32::ResolveColor(ForeColor()),
                   light = win32::GetSysColor(win32::COLOR_BTNHIGHLIGHT),
                   shadow = win32::GetSysColor(win32::COLOR_BTNSHADOW);
    s.Fill(face);
    const auto rects = PanelRects(s.Height());
    for (size_t i = 0; i < rects.size(); ++i) {
        // Item counts from 1, hence i + 1. The rectangles were built from this same collection in
        // the same order.
        const Panel& panel = *panels_->Item(static_cast<int32_t>(i) + 1);
        const RECT& r = rects[i];
        // A panel of no width, or a surface too short to reach below kPanelTop, gets neither bevel
        // nor text.
        if (r.width() <= 0 || r.height() <= 0) continue;
        if (panel.Bevel() == BevelInset) s.Bevel(r, shadow, light);
        if (panel.Bevel() == BevelRaised) s.Bevel(r, light, shadow);
        // The text area stays one pixel inside the bevel, and clipping to it keeps text off the
        // drawn edges.
        const RECT inside{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        const int32_t w = Surface::TextWidth(panel.Text());
        // Text inside 10..110 and 40 wide starts at (10+110-40)/2 = 40 when centred, and at
        // 110-3-40 = 67 when right-aligned. Text wider than the panel starts left of it and is
        // clipped.
        const int32_t x = panel.Alignment() == PanelRight    ? inside.right - kTextPad - w
                          : panel.Alignment() == PanelCenter ? (inside.left + inside.right - w) / 2
                                                             : inside.left + kTextPad;
        // Centres one text cell of kCellHeight pixels in the panel's inner height.
        const int32_t y = inside.top + (inside.height() - Surface::kCellHeight) / 2;
        s.DrawText(x, y, panel.Text(), text, inside);
    }
}

void StatusBar::Erase() {
    // Nothing is painted when the window registry holds no surface for this handle.
    if (Surface* surface = win32::Windows().SurfaceOf(hWnd())) Draw(*surface);
}

// Panel setters end here. Observers get the name of what changed, then Invalidate asks for a
// repaint so Draw shows the new values.
void StatusBar::PanelChanged(std::string_view what) {
    Changed(what);
    Invalidate();
}

}  // namespace controls
