// Captions in window pictures: access keys, bold text and Chinese as the labels and buttons show them.
#include <gtest/gtest.h>

#include <functional>

#include "FormsFixture.h"
#include "forms/Composition.h"
#include "forms/Controls.h"
#include "forms/Form.h"
#include "win32/Glyphs.h"

namespace forms::test {
namespace {

constexpr win32::COLORREF kInk = win32::RGB(19, 35, 122);

// The text drawn alone with the label's top-left at (0, 0).
using Draw = std::function<void(win32::Surface&)>;

class LabelText : public FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        win32::SetCjkFontFile({});
    }
    void TearDown() override {
        win32::SetGlyphSource(nullptr);
        FormsTest::TearDown();
    }
};

TEST_F(LabelText, LabelsShowCaptionsAsTheUserSeesThem) {
    struct Case {
        const char* what;
        const char* caption;
        bool bold;
        Draw expected;
    };
    const Case cases[] = {
        {"an access key: the mark hidden, the key underlined", "刷新(&R)", false,
         [](win32::Surface& s) { s.DrawCaption(0, 0, "刷新(&R)", kInk); }},
        {"a doubled mark shows one", "R&&D", false, [](win32::Surface& s) { s.DrawText(0, 0, "R&D", kInk); }},
        {"bold: every glyph once more a pixel to the right", "经营分析", true,
         [](win32::Surface& s) { s.DrawText(0, 0, "经营分析", kInk, std::nullopt, true); }},
    };
    for (const Case& c : cases) {
        Form f;
        f.Move(0, 0, 3000, 1500);
        f.SetBackColor(win32::RGB(255, 255, 255));
        Label label;
        label.SetContainer(f);
        label.SetBackStyle(vbTransparent);
        label.SetForeColor(kInk);
        label.SetFontBold(c.bold);
        label.SetCaption(c.caption);
        label.Move(300, 150, 1500, 255);  // 100 x 17 pixels at (20, 10)
        f.Show();
        const win32::Surface shot = Compose(f);
        win32::Surface alone(100, 17, win32::RGB(255, 255, 255));
        c.expected(alone);
        for (int32_t y = 0; y < 17; ++y)
            for (int32_t x = 0; x < 100; ++x)
                ASSERT_EQ(shot.GetPixel(20 + x, 10 + y) == kInk, alone.GetPixel(x, y) == kInk)
                    << c.what << " at " << x << "," << y;
    }
}

TEST_F(LabelText, ButtonCaptionsHideTheirMarksToo) {
    Form f;
    f.Move(0, 0, 3000, 1500);
    CommandButton ok;
    ok.SetContainer(f);
    ok.SetCaption("确定(&O)");
    ok.Move(300, 150, 1500, 375);  // 100 x 25 pixels at (20, 10)
    f.Show();
    const win32::Surface shot = Compose(f);
    const auto ink = win32::ResolveColor(ok.ForeColor());
    // Centred: "确定(O)" is 42 pixels wide, from x = 29 in the button; the line under "O" on the cell's
    // bottom row, and no "&" anywhere.
    win32::Surface alone(100, 25, win32::RGB(1, 2, 3));
    alone.DrawCaption(29, 6, "确定(&O)", ink);
    for (int32_t y = 1; y < 24; ++y)
        for (int32_t x = 1; x < 99; ++x)
            ASSERT_EQ(shot.GetPixel(20 + x, 10 + y) == ink, alone.GetPixel(x, y) == ink) << x << "," << y;
}

}  // namespace
}  // namespace forms::test
