// What the dashboard draws: the board grids' edges, the report panel's dotted lines, the frames of the
// analysis panel with its chosen tab opening into the content pane; and the buttons' and links' hover looks.
#include <gtest/gtest.h>

#include "WindowFixture.h"
#include "dashboard/modFunction_Dashboard.h"
#include "win32/Gdi.h"

namespace {

// Expected colour wherever the dashboard draws a grid edge or a panel frame; each check compares
// the whole COLORREF exactly.
constexpr win32::COLORREF kFrame = win32::RGB(165, 193, 216);
// Expected colour of the report panel's dotted lines, compared as a raw COLORREF.
constexpr win32::COLORREF kDotted = 0xE0C0C0;

class Painting : public dashboardtest::DashboardWindow {
protected:
    // Reads one client pixel through a fresh window DC and releases it at once, so the test's own
    // reads never count against the zero live-DC check in the tab test.
    static win32::COLORREF Pixel(const forms::Element& window, int x, int y) {
        const win32::HDC hdc = win32::GetDC(window.hWnd());
        const win32::COLORREF c = win32::GetPixel(hdc, x, y);
        win32::ReleaseDC(window.hWnd(), hdc);
        return c;
    }
};

TEST_F(Painting, GridEdgesLieOnePixelLeftOfAndAboveTheGrid) {
    StartMain();
    dlgDataFlow& dash = Dash();
    analysis::AnalysisPanel& p = dash.Panel();
    p.picTx[0].Move(150, 150, 3500, 2920);
    // At 15 twips per pixel the grid's origin (60, 300) is pixel (4, 20), so its edges belong at
    // column 3 and row 19; its 2700-twip width is 180 pixels, so the top edge ends at column 184,
    // and that end column stays unpainted.
    p.fpGrid[0].Move(60, 300, 2700, 1000);
    // The paint routine is called directly with index 0 instead of waiting for a paint message, so
    // the pixels are ready at once.
    dash.picTx_Paint(0);
    EXPECT_EQ(Pixel(p.picTx[0], 3, 20), kFrame);
    EXPECT_EQ(Pixel(p.picTx[0], 3, 86), kFrame);
    EXPECT_NE(Pixel(p.picTx[0], 3, 87), kFrame) << "the end point stays undrawn";
    EXPECT_EQ(Pixel(p.picTx[0], 3, 19), kFrame);
    EXPECT_EQ(Pixel(p.picTx[0], 183, 19), kFrame);
    EXPECT_NE(Pixel(p.picTx[0], 184, 19), kFrame);
}

TEST_F(Painting, ReportPanelHasADottedLineDownItsEdgeAndAcrossAboveTheImportButton) {
    StartMain();
    dlgDataFlow& dash = Dash();
    // The panel becomes 211 x 412 pixels and the button's top lands at row 360, so the crossing
    // line expected at row 350 sits ten pixels above it and spans columns 0 to 210.
    dash.picRight.Move(dash.picRight.Left(), dash.picRight.Top(), 3165, 6180);
    dash.imgImport.SetTop(5400);
    // Refresh repaints at once, so the pixels read next are the new ones.
    dash.picRight.Refresh();
    EXPECT_EQ(Pixel(dash.picRight, 0, 0), kDotted);
    EXPECT_EQ(Pixel(dash.picRight, 0, 410), kDotted);
    EXPECT_NE(Pixel(dash.picRight, 0, 1), kDotted) << "dotted";
    EXPECT_EQ(Pixel(dash.picRight, 0, 350), kDotted);
    EXPECT_EQ(Pixel(dash.picRight, 210, 350), kDotted);
    EXPECT_NE(Pixel(dash.picRight, 0, 349), kDotted);
}

TEST_F(Painting, TheChosenTabOpensIntoTheContentPaneAndPaintingLeavesNothingBehind) {
    StartMain();
    dlgDataFlow& dash = Dash();
    analysis::AnalysisPanel& p = dash.Panel();
    // The tab's window at (11, 41) and 138 x 20 pixels: its enlarged rectangle is (10, 40, 150, 62).
    p.picWork[p.m_iCurAnalysis].Move(165, 615, 2070, 300);
    // Counted before three repaints, so any pen or brush that a paint leaks would raise the count
    // checked after the other panels repaint too.
    const int32_t objects = win32::GdiObjectCount();
    for (int i = 0; i < 3; ++i) dash.picFx.Refresh();
    // Column 149 is the right side of the enlarged tab rectangle. It stays white from row 41 to
    // row 60, the gap where the tab opens into the pane. Rows 40 and 61, and the left side at
    // column 10, carry the frame.
    for (int y = 41; y <= 60; ++y) EXPECT_EQ(Pixel(dash.picFx, 149, y), win32::RGB(255, 255, 255)) << y;
    EXPECT_EQ(Pixel(dash.picFx, 149, 40), kFrame);
    EXPECT_EQ(Pixel(dash.picFx, 149, 61), kFrame);
    EXPECT_EQ(Pixel(dash.picFx, 10, 50), kFrame);

    dash.picBack.Refresh();
    dash.picMid.Refresh();
    dash.picRight.Refresh();
    EXPECT_EQ(win32::GdiObjectCount(), objects);
    EXPECT_EQ(win32::LiveDCCount(), 0);
    // The panel keeps its own DC between paints, so a pen planted in it shows whether painting
    // puts back the object it found selected.
    const win32::HDC own = dash.picRight.hDC();
    const win32::HPEN pen = win32::CreatePen(win32::PS_SOLID, 1, 0);
    const win32::HGDIOBJ before = win32::SelectObject(own, pen);
    dash.picRight.Refresh();
    EXPECT_EQ(win32::SelectObject(own, before), pen) << "the pen the context had is back and alive";
    EXPECT_TRUE(win32::DeleteObject(pen));
}

// Pictures are named BTN_, then the Tag's Name value, then a state digit: 3 while hovered, 4 while
// pressed, otherwise the Tag's Status.
TEST_F(Painting, PictureButtonsShowHoverPressAndTheirRestingStateByFocus) {
    StartMain();
    dlgDataFlow& dash = Dash();
    auto shown = [&] { return dash.imgSet.Picture().Source(); };
    // Posted and then pumped, so the move travels through the window's message path like a real
    // one.
    forms::PostMouseMove(dash.imgSet, 100, 100);
    forms::DoEvents();
    EXPECT_EQ(shown(), "BTN_BBSZ_3");
    EXPECT_TRUE(dash.m_bCaptured);
    // The right mouse button also brings up the pressed picture.
    forms::PostMouseDown(dash.imgSet, 100, 100, forms::vbRightButton);
    forms::DoEvents();
    EXPECT_EQ(shown(), "BTN_BBSZ_4");
    dash.PictureButton_MouseMove(dash.imgSet, static_cast<float>(dash.imgSet.Width()), 10);
    EXPECT_EQ(shown(), "BTN_BBSZ_4") << "the right edge is inside";
    // Leaving at x = -5 drops the capture and returns to the resting picture for Status 2.
    dash.PictureButton_MouseMove(dash.imgSet, -5, 10);
    EXPECT_EQ(shown(), "BTN_BBSZ_2");
    EXPECT_FALSE(dash.m_bCaptured);

    // The focus handlers rewrite the Status pair. After losing focus it is 1, and the move out at
    // y = -1 then shows that state.
    dash.PictureButton_GotFocus(dash.imgSet);
    dash.PictureButton_LostFocus(dash.imgSet);
    EXPECT_EQ(dash.imgSet.Tag(), "Name=BBSZ;Status=1;");
    dash.PictureButton_MouseMove(dash.imgSet, 10, 10);
    EXPECT_EQ(shown(), "BTN_BBSZ_3");
    dash.PictureButton_MouseMove(dash.imgSet, 10, -1);
    EXPECT_EQ(shown(), "BTN_BBSZ_1");
    // The search button was not touched here and still shows its own resting picture.
    EXPECT_EQ(dash.Panel().imgSearch.Picture().Source(), "BTN_CX_2");

    // A click lets go of the capture before the dialog opens; closing it unsaved logs nobody in again.
    dash.PictureButton_MouseMove(dash.imgSet, 10, 10);
    // The settings dialog is closed unsaved as soon as it opens modally.
    Script().OnModal("frmReportSet", [](forms::Form& f) { f.Unload(); });
    dash.imgSet_Click();
    EXPECT_FALSE(dash.m_bCaptured);
    EXPECT_EQ(win32::GetCapture(), 0);
    EXPECT_EQ(&Dash(), &dash) << "no re-login";
}

TEST_F(Painting, LinksHoverAndTheReportRowUnderThePointerIsHighlighted) {
    StartMain();
    dlgDataFlow& dash = Dash();
    // Hovering the refresh link underlines and recolours it; moving over the board title image
    // puts the plain look back.
    dash.lblRefresh_MouseMove(0, 0, 5, 5);
    EXPECT_TRUE(dash.lblRefresh.Font().Underline);
    EXPECT_EQ(dash.lblRefresh.ForeColor(), win32::RGB(213, 111, 26));
    dash.imgXXKB_MouseMove(0, 0, 5, 5);
    EXPECT_FALSE(dash.lblRefresh.Font().Underline);
    EXPECT_EQ(dash.lblRefresh.ForeColor(), win32::RGB(74, 93, 143));

    // The highlight images follow the row under the pointer, placed 30 and 80 units above its top,
    // and the row takes the custom hand cursor.
    dash.lblSub_MouseMove(2, 0, 0, 1, 1);
    EXPECT_EQ(dash.imgTool.Top(), dash.lblSub[2].Top() - 30);
    EXPECT_EQ(dash.lblBack.Top(), dash.lblSub[2].Top() - 80);
    EXPECT_EQ(dash.lblSub[2].MousePointer(), forms::vbCustom);
    EXPECT_EQ(dash.lblSub[2].MouseIcon().Source(), "HAND");
}

}  // namespace
