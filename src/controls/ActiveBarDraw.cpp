// Drawing the toolbar and menu control's docked bands onto a raster surface.
#include <algorithm>

#include "controls/ActiveBar.h"
#include "win32/System.h"
#include "win32/Window.h"

namespace controls {

namespace {

using win32::COLORREF;
using win32::RECT;
using win32::Surface;

constexpr int32_t kMenuPad = 6;      // beside a menu-bar caption
constexpr int32_t kBandIndent = 8;   // before a toolbar's first tool, right of its grip
constexpr int32_t kButtonPad = 3;    // between a button's edge and what it shows
constexpr int32_t kPictureGap = 2;   // between a picture and its caption
constexpr int32_t kSeparator = 8;    // the width a group separator takes
constexpr int32_t kFieldWidth = 80;  // a text or combo box tool

struct Colours {
    COLORREF face, text, grey, light, shadow, window;
};

// What a tool shows. A button shows its picture for styles 0 to 4, its caption for styles 3 and 4; a
// standard button without a picture shows its caption instead. A tool that would show nothing shows its
// caption, so that every tool can be found on the bar.
struct Look {
    bool picture = false;
    bool caption = false;
};

Look LookOf(const Tool& tool) {
    Look look;
    if (tool.ControlType == ToolLabel) {
        look.caption = true;
    } else if (tool.ControlType == ToolButton) {
        look.picture = static_cast<bool>(tool.Picture);
        look.caption = tool.Style == ToolStyleLeadCaption || tool.Style == ToolStyleTrailCaption;
    }
    if (!look.picture && !tool.Caption.empty()) look.caption = true;
    return look;
}

// The size of what a button shows, pictures in the standard 16-pixel square.
struct Content {
    int32_t width = 0, height = 0;
};

Content ContentOf(const Tool& tool, const Look& look) {
    const int32_t picture = look.picture ? ToolSizePicture : 0;
    const int32_t text = look.caption ? Surface::TextWidth(win32::ShowCaption(tool.Caption).text) : 0;
    const int32_t textHeight = look.caption ? Surface::kCellHeight : 0;
    const int32_t gap = look.picture && look.caption ? kPictureGap : 0;
    if (tool.CaptionPosition == CaptionAbove || tool.CaptionPosition == CaptionBelow)
        return {std::max(picture, text), picture + gap + textHeight};
    return {picture + gap + text, std::max(picture, textHeight)};
}

void DrawPicture(Surface& s, const Tool& tool, int32_t x, int32_t y) {
    const Surface& image = tool.Picture.Image();
    // Larger pictures show their top-left square, centred pictures their middle.
    const int32_t dx = (ToolSizePicture - image.Width()) / 2, dy = (ToolSizePicture - image.Height()) / 2;
    const RECT part{std::max(0, -dx), std::max(0, -dy), std::max(0, -dx) + ToolSizePicture,
                    std::max(0, -dy) + ToolSizePicture};
    s.Blit(image, part, x + std::max(0, dx), y + std::max(0, dy), tool.MaskColor);
}

// Draws one button with its top-left at (x, top), as high as the band's buttons; returns its width.
int32_t DrawButton(Surface& s, const Tool& tool, int32_t x, int32_t top, int32_t height, const Colours& c) {
    const Look look = LookOf(tool);
    const Content content = ContentOf(tool, look);
    const int32_t width = content.width + 2 * kButtonPad;
    const RECT button{x, top, x + width, top + height};
    if (tool.Checked) s.Bevel(button, c.shadow, c.light);
    const COLORREF ink = tool.Enabled ? c.text : c.grey;
    int32_t cx = x + kButtonPad, cy = top + (height - content.height) / 2;
    const int32_t textWidth = look.caption ? Surface::TextWidth(win32::ShowCaption(tool.Caption).text) : 0;
    switch (look.picture && look.caption ? tool.CaptionPosition : CaptionRight) {
        case CaptionBelow:
            DrawPicture(s, tool, x + (width - ToolSizePicture) / 2, cy);
            s.DrawCaption(x + (width - textWidth) / 2, cy + ToolSizePicture + kPictureGap, tool.Caption, ink,
                          button);
            break;
        case CaptionAbove:
            s.DrawCaption(x + (width - textWidth) / 2, cy, tool.Caption, ink, button);
            DrawPicture(s, tool, x + (width - ToolSizePicture) / 2, cy + Surface::kCellHeight + kPictureGap);
            break;
        case CaptionLeft:
            s.DrawCaption(cx, top + (height - Surface::kCellHeight) / 2, tool.Caption, ink, button);
            DrawPicture(s, tool, cx + textWidth + kPictureGap, top + (height - ToolSizePicture) / 2);
            break;
        default:
            if (look.picture) {
                DrawPicture(s, tool, cx, top + (height - ToolSizePicture) / 2);
                cx += ToolSizePicture + kPictureGap;
            }
            if (look.caption)
                s.DrawCaption(cx, top + (height - Surface::kCellHeight) / 2, tool.Caption, ink, button);
    }
    return width;
}

// A text or combo box tool: a white field across the band's middle, a combo's with its arrow button.
int32_t DrawField(Surface& s, const Tool& tool, int32_t x, int32_t top, int32_t height, const Colours& c) {
    const int32_t h = Surface::kCellHeight + 4, y = top + (height - h) / 2;
    const RECT field{x, y, x + kFieldWidth, y + h};
    s.FillRect(field, c.window);
    s.Bevel(field, c.shadow, c.light);
    if (tool.ControlType == ToolComboBox) {
        const RECT arrow{field.right - 14, field.top + 2, field.right - 2, field.bottom - 2};
        s.FillRect(arrow, c.face);
        const int32_t ax = (arrow.left + arrow.right) / 2, ay = (arrow.top + arrow.bottom) / 2 - 1;
        for (int32_t k = 0; k < 3; ++k)
            s.FillRect(RECT{ax - 3 + k, ay + k, ax + 3 - k, ay + k + 1}, tool.Enabled ? c.text : c.grey);
    }
    return kFieldWidth;
}

void DrawMenuBar(Surface& s, const Band& band, int32_t top, const Colours& c) {
    int32_t x = 2;
    const int32_t y = top + (ActiveBar::Thickness(band) - Surface::kCellHeight) / 2;
    for (const auto& tool : band.Tools()) {
        if (!tool->Visible) continue;
        x += kMenuPad;
        x += s.DrawCaption(x, y, tool->Caption, tool->Enabled ? c.text : c.grey) + kMenuPad;
    }
}

void DrawToolbar(Surface& s, const Band& band, int32_t top, const Colours& c) {
    const int32_t thickness = ActiveBar::Thickness(band);
    // The band's grip: a raised bar along its leading edge.
    s.Bevel(RECT{2, top + 2, 5, top + thickness - 2}, c.light, c.shadow);
    const int32_t buttonTop = top + 1, buttonHeight = thickness - 2;
    int32_t x = kBandIndent;
    for (const auto& tool : band.Tools()) {
        if (!tool->Visible) continue;
        if (tool->BeginGroup) {
            const int32_t mid = x + kSeparator / 2 - 1;
            s.FillRect(RECT{mid, buttonTop + 2, mid + 1, buttonTop + buttonHeight - 2}, c.shadow);
            s.FillRect(RECT{mid + 1, buttonTop + 2, mid + 2, buttonTop + buttonHeight - 2}, c.light);
            x += kSeparator;
        }
        const bool field = tool->ControlType == ToolTextBox || tool->ControlType == ToolComboBox;
        x += field ? DrawField(s, *tool, x, buttonTop, buttonHeight, c)
                   : DrawButton(s, *tool, x, buttonTop, buttonHeight, c);
    }
}

}  // namespace

void ActiveBar::Draw(Surface& s) const {
    const Colours c{win32::ResolveColor(BackColor()),           win32::ResolveColor(ForeColor()),
                    win32::GetSysColor(win32::COLOR_GRAYTEXT),  win32::GetSysColor(win32::COLOR_BTNHIGHLIGHT),
                    win32::GetSysColor(win32::COLOR_BTNSHADOW), win32::GetSysColor(win32::COLOR_WINDOW)};
    s.Fill(c.face);
    int32_t top = 0;
    for (const auto& band : *bands_) {
        if (band->Visible && band->Type == BandMenuBar) DrawMenuBar(s, *band, top, c);
        if (band->Visible && band->Type == BandNormal) DrawToolbar(s, *band, top, c);
        top += Thickness(*band);
    }
}

void ActiveBar::Erase() {
    if (Surface* surface = win32::Windows().SurfaceOf(hWnd())) Draw(*surface);
}

}  // namespace controls
