// What the toolbar control and the status bar look like in pictures of the window: bands, tools, panels.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "com/Object.h"
#include "controls/ActiveBar.h"
#include "controls/StatusBar.h"
#include "forms/Composition.h"
#include "forms/Form.h"
#include "forms/FormsFixture.h"
#include "win32/System.h"

namespace controls {
namespace {

using win32::COLORREF;
using win32::RECT;
using win32::Surface;

constexpr COLORREF kInk = win32::RGB(0, 0, 0);
constexpr COLORREF kRed = win32::RGB(255, 0, 0);
constexpr COLORREF kBlue = win32::RGB(0, 0, 255);
constexpr COLORREF kMask = win32::RGB(0, 255, 0);

COLORREF Face() {
    return win32::GetSysColor(win32::COLOR_BTNFACE);
}
COLORREF Light() {
    return win32::GetSysColor(win32::COLOR_BTNHIGHLIGHT);
}
COLORREF Shadow() {
    return win32::GetSysColor(win32::COLOR_BTNSHADOW);
}

// The smallest rectangle holding every pixel of colour c inside area; empty when there is none.
RECT BoundsOf(const Surface& s, COLORREF c, RECT area) {
    RECT b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int32_t y = area.top; y < area.bottom; ++y)
        for (int32_t x = area.left; x < area.right; ++x)
            if (s.GetPixel(x, y) == c) {
                b = RECT{std::min(b.left, x), std::min(b.top, y), std::max(b.right, x + 1),
                         std::max(b.bottom, y + 1)};
            }
    return b.left == INT32_MAX ? RECT{} : b;
}

forms::Picture Square(COLORREF colour) {
    // A 16-pixel picture with a masked-out corner.
    Surface image(16, 16, colour);
    image.SetPixel(0, 0, kMask);
    return forms::Picture(image, forms::Picture::Kind::Bitmap, "test");
}

class BarPicture : public forms::test::FormsTest {};

TEST_F(BarPicture, StatusPanelsStandAtTheirWidthsWithTheirTextsInside) {
    auto sb = com::New<StatusBar>();
    struct Row {
        const char* text;
        double twips;
        int32_t alignment;
        int32_t bevel;
    };
    const Row rows[] = {{"就绪", 1500, PanelLeft, BevelInset},
                        {"AB", 750, PanelRight, BevelInset},
                        {"用户", 1500, PanelCenter, BevelRaised},
                        {"0123456789ABCDEFGHIJ", 600, PanelLeft, BevelNone}};
    for (const Row& r : rows) {
        auto panel = sb->Panels().Add({}, r.text);
        panel->SetWidth(r.twips);
        panel->SetAlignment(r.alignment);
        panel->SetBevel(r.bevel);
    }
    Surface s(320, 20, kRed);
    sb->Draw(s);

    // Edges where the widths add up: 100, 150, 250 and 290 pixels.
    const auto rects = sb->PanelRects(20);
    ASSERT_EQ(rects.size(), 4u);
    EXPECT_EQ(rects[0].right, 100);
    EXPECT_EQ(rects[1].right, 150);
    EXPECT_EQ(rects[2].right, 250);
    EXPECT_EQ(rects[3].right, 290);
    EXPECT_EQ(s.GetPixel(0, 10), Shadow());    // inset: shadow on the left
    EXPECT_EQ(s.GetPixel(99, 10), Light());    // and light on the right
    EXPECT_EQ(s.GetPixel(100, 10), Shadow());  // the next panel starts at once
    EXPECT_EQ(s.GetPixel(149, 10), Light());
    EXPECT_EQ(s.GetPixel(150, 10), Light());  // raised: the other way round
    EXPECT_EQ(s.GetPixel(249, 10), Shadow());
    EXPECT_EQ(s.GetPixel(250, 10), Face());  // no bevel
    EXPECT_EQ(s.GetPixel(50, 2), Shadow());
    EXPECT_EQ(s.GetPixel(50, 19), Light());
    EXPECT_EQ(s.GetPixel(300, 10), Face());  // beyond the panels: the bar's face

    // Each text where its alignment puts it, clipped to the inside of its panel: the same pixels as the
    // text drawn alone there.
    const int32_t textTop = 3 + (16 - Surface::kCellHeight) / 2;
    const int32_t xs[] = {1 + 3, 149 - 3 - Surface::TextWidth("AB"),
                          (151 + 249 - Surface::TextWidth("用户")) / 2, 251 + 3};
    for (size_t i = 0; i < rects.size(); ++i) {
        const RECT inside{rects[i].left + 1, rects[i].top + 1, rects[i].right - 1, rects[i].bottom - 1};
        Surface alone(320, 20, Face());
        alone.DrawText(xs[i], textTop, rows[i].text, kInk, inside);
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = inside.left; x < inside.right; ++x)
                ASSERT_EQ(s.GetPixel(x, y) == kInk, alone.GetPixel(x, y) == kInk)
                    << i << ": " << x << "," << y;
    }
    // The long text stops inside its panel.
    EXPECT_LE(BoundsOf(s, kInk, {0, 0, 320, 20}).right, 289);
}

// A main window's bar: the menu bar, a popup, a toolbar with two pictures and a tool without one.
struct MainBar {
    std::shared_ptr<ActiveBar> bar = com::New<ActiveBar>();
    std::shared_ptr<Band> tools;

    MainBar() {
        auto menu = bar->Bands().Add("Menu");
        menu->Type = BandMenuBar;
        menu->Tools().Add(901, "mnuSystem")->Caption = "系统(&S)";
        menu->Tools().Add(904, "mnuHelp")->Caption = "帮助(&H)";
        auto popup = bar->Bands().Add("mnuSystem");
        popup->Type = BandPopup;
        popup->Tools().Add(907, "Quit")->Caption = "退出系统(&X)";
        tools = bar->Bands().Add("bndTool");
        tools->Type = BandNormal;
        auto add = [&](const char* name, const char* caption, std::optional<COLORREF> picture) {
            auto tool = tools->Tools().Add(1, name);
            tool->Caption = caption;
            if (picture) tool->Picture = Square(*picture);
            tool->MaskColor = kMask;
            return tool;
        };
        add("Save", "保存(&S)", kRed);
        auto print = add("Print", "打印", kBlue);
        print->BeginGroup = true;
        print->Checked = true;
        add("Find", "查找", std::nullopt)->Enabled = false;
        Captions(true);
    }

    // The caption mode as the main window applies it to a toolbar.
    void Captions(bool shown) {
        tools->Flags = (tools->Flags & ~BandFlagStandardSize) | BandFlagToolSizes;
        for (const auto& tool : tools->Tools()) {
            tool->Style = shown ? ToolStyleTrailCaption : ToolStyleStandard;
            tool->CaptionPosition = shown ? CaptionBelow : CaptionRight;
            tool->DisplaySize = shown ? ToolSizePictureAndCaption : ToolSizePicture;
        }
    }
};

// The first x from `from` on where caption, drawn alone at row top, has exactly the picture's ink over its
// own width; -1 when nowhere.
int32_t FoundAt(const Surface& s, int32_t top, const std::string& caption, int32_t from) {
    for (int32_t x0 = from; x0 < s.Width(); ++x0) {
        Surface alone(s.Width(), s.Height(), Face());
        const int32_t w = alone.DrawCaption(x0, top, caption, kInk);
        bool same = true, ink = false;
        for (int32_t y = top; y < top + Surface::kCellHeight && same; ++y)
            for (int32_t x = x0; x < x0 + w && same; ++x) {
                same = (s.GetPixel(x, y) == kInk) == (alone.GetPixel(x, y) == kInk);
                ink |= s.GetPixel(x, y) == kInk;
            }
        if (same && ink) return x0;
    }
    return -1;
}

int InkIn(const Surface& s, RECT area) {
    int n = 0;
    for (int32_t y = area.top; y < area.bottom; ++y)
        for (int32_t x = area.left; x < area.right; ++x) n += s.GetPixel(x, y) == kInk;
    return n;
}

// The colour of the first pixel other than the face, going up from (x, y) to the row `limit`.
COLORREF FirstAbove(const Surface& s, int32_t x, int32_t y, int32_t limit) {
    for (; y >= limit; --y)
        if (s.GetPixel(x, y) != Face()) return s.GetPixel(x, y);
    return Face();
}

TEST_F(BarPicture, MenuBarShowsItsCaptionsWithTheAccessKeysUnderlined) {
    MainBar m;
    Surface s(300, 80, kRed);
    m.bar->Draw(s);
    ASSERT_EQ(ActiveBar::Thickness(*m.bar->Bands().Item("Menu")), 20);
    const int32_t row = (20 - Surface::kCellHeight) / 2;
    const int32_t system = FoundAt(s, row, "系统(&S)", 0);
    ASSERT_GE(system, 0);
    EXPECT_LT(system, 12);
    const int32_t help = FoundAt(s, row, "帮助(&H)", system + Surface::TextWidth("系统(S)"));
    ASSERT_GT(help, system + Surface::TextWidth("系统(S)"));
    // Nothing else in the strip: its ink is the two captions' own.
    Surface alone(300, 20, Face());
    alone.DrawCaption(system, row, "系统(&S)", kInk);
    alone.DrawCaption(help, row, "帮助(&H)", kInk);
    EXPECT_EQ(InkIn(s, {0, 0, 300, 20}), InkIn(alone, {0, 0, 300, 20}));
    // Below the menu bar and the toolbar (20 + 34 + 8 pixels) nothing is drawn: the popup is not docked.
    EXPECT_EQ(BoundsOf(s, Face(), {0, 62, 300, 80}), (RECT{0, 62, 300, 80}));
}

TEST_F(BarPicture, ToolbarFollowsTheCaptionMode) {
    MainBar m;
    const RECT band{0, 20, 300, 62};
    Surface s(300, 62, kRed);
    m.bar->Draw(s);
    // Captions shown: the picture (its masked corner left out) with the caption centred below it.
    const RECT save = BoundsOf(s, kRed, band);
    EXPECT_EQ(save.width(), 16);
    EXPECT_EQ(save.height(), 16);
    EXPECT_EQ(s.GetPixel(save.left, save.top), Face());
    const RECT print = BoundsOf(s, kBlue, band);
    ASSERT_EQ(print.width(), 16);
    const RECT saveText = BoundsOf(s, kInk, {0, save.bottom, print.left - 5, 62});
    EXPECT_GT(saveText.top, save.bottom);
    EXPECT_LE(std::abs((saveText.left + saveText.right) - (save.left + save.right)), 2);
    const RECT printText = BoundsOf(s, kInk, {print.left - 5, print.bottom, 300, 62});
    EXPECT_GT(printText.width(), 0);
    // Between the two tools a separator (shadow beside light); the checked tool sunken around its picture,
    // the other flat.
    bool separator = false;
    for (int32_t x = save.right; x < print.left; ++x)
        separator |= s.GetPixel(x, 40) == Shadow() && s.GetPixel(x + 1, 40) == Light();
    EXPECT_TRUE(separator);
    EXPECT_EQ(FirstAbove(s, print.left + 8, print.top - 1, band.top), Shadow());
    EXPECT_EQ(FirstAbove(s, save.left + 8, save.top - 1, band.top), Face());
    // The tool without a picture shows its caption, grey as it is disabled.
    const RECT find = BoundsOf(s, win32::GetSysColor(win32::COLOR_GRAYTEXT), band);
    EXPECT_GT(find.left, print.right);

    // Captions hidden: the band is 16 + 8 pixels, the pictures stay, only the picture-less tool has text.
    m.Captions(false);
    EXPECT_EQ(ActiveBar::Thickness(*m.tools), 24);
    Surface hidden(300, 44, kRed);
    m.bar->Draw(hidden);
    EXPECT_EQ(BoundsOf(hidden, kRed, {0, 20, 300, 44}).height(), 16);
    EXPECT_EQ(BoundsOf(hidden, kBlue, {0, 20, 300, 44}).height(), 16);
    EXPECT_EQ(InkIn(hidden, {0, 20, 300, 44}), 0);
    EXPECT_GT(BoundsOf(hidden, win32::GetSysColor(win32::COLOR_GRAYTEXT), {0, 20, 300, 44}).width(), 0);
}

TEST_F(BarPicture, WindowPicturesShowTheBarsAndFollowTheirChanges) {
    forms::Form form;
    form.Move(0, 0, 6000, 4500);
    MainBar m;
    m.bar->SetContainer(form);
    m.bar->Move(0, 0, 4500, 0);
    m.bar->RecalcLayout();
    auto sb = com::New<StatusBar>();
    sb->SetContainer(form);
    sb->Move(0, 2700, 4500, 300);  // 300 x 20 pixels at y = 180
    auto panel = sb->Panels().Add("Status", "就绪");
    form.Show();

    Surface shot = forms::Compose(form);
    EXPECT_GT(BoundsOf(shot, kInk, {0, 0, 300, 20}).width(), 0);    // menu captions
    EXPECT_EQ(BoundsOf(shot, kRed, {0, 20, 300, 62}).width(), 16);  // a tool's picture
    const RECT before = BoundsOf(shot, kInk, {0, 180, 300, 200});   // the panel's text
    EXPECT_GT(before.width(), 0);

    panel->SetText("就绪就绪");
    m.Captions(false);
    m.bar->RecalcLayout();
    shot = forms::Compose(form);
    EXPECT_GT(BoundsOf(shot, kInk, {0, 180, 300, 200}).width(), before.width());
    EXPECT_EQ(BoundsOf(shot, kRed, {0, 20, 300, 44}).height(), 16);
    EXPECT_EQ(InkIn(shot, {0, 20, 300, 44}), 0);  // no captions in the toolbar now
}

}  // namespace
}  // namespace controls
