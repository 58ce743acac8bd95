// The dashboard's layout: panes in the window by screen and window size, each pane's own arrangement, the
// board's grid heights by screen density, and the steps that fail and are skipped.
#include <gtest/gtest.h>

#include "WindowFixture.h"
#include "win32/System.h"

namespace {

class Layout : public dashboardtest::DashboardWindow {
protected:
    // Starts the console with the dashboard's inner area 15360 twips wide (1024 pixels at 96 dpi).
    dlgDataFlow& StartFullWidth() {
        MDIMain& mainWindow = StartMain();
        mainWindow.SetWindowState(forms::vbNormal);
        mainWindow.Move(0, 0, 15480, 11000);
        dlgDataFlow& dash = Dash();
        if (win32::System().dpi == 96) {
            EXPECT_EQ(dash.ScaleWidth(), 15360);
        }
        return dash;
    }
    struct Rect {
        double left, top, width, height;
        bool operator==(const Rect&) const = default;
    };
    static Rect Of(const forms::Element& e) { return {e.Left(), e.Top(), e.Width(), e.Height()}; }
};

TEST_F(Layout, PanesOfAFullWidthWindowOnA1024PixelScreen) {
    dlgDataFlow& dash = StartFullWidth();
    EXPECT_EQ(dash.m_dblScreenX, 1);
    EXPECT_DOUBLE_EQ(dash.m_dblSizeRoot, 1);
    const double H = dash.picBack.ScaleHeight();
    EXPECT_EQ(Of(dash.picTop), (Rect{0, 0, 15360, 930}));
    EXPECT_EQ(Of(dash.picHead), (Rect{0, 930, 15360, 405}));
    EXPECT_EQ(Of(dash.picLeft), (Rect{0, 1335, 2910, H - 1335}));
    EXPECT_EQ(Of(dash.picRight), (Rect{12660, 1335, 2700, H - 1335}));
    EXPECT_EQ(Of(dash.picMid), (Rect{2910, 1335, 9750, 3190}));
    EXPECT_EQ(Of(dash.picFx), (Rect{3060, 4525, 9450, H - 4525 - 150}));

    // The board: three panels as high as grid 1 needs, 120 apart with 150 at the edges.
    analysis::AnalysisPanel& p = dash.Panel();
    EXPECT_EQ(p.fpGrid[0].Height(), 1205);
    EXPECT_EQ(p.fpGrid[1].Height(), 2335);
    EXPECT_EQ(dash.m_dblGrid1Height, 2205);
    EXPECT_EQ(Of(p.picTx[0]), (Rect{150, 150, 3070, 2920}));
    EXPECT_EQ(p.picTx[2].Left(), 150 + 2 * (3070 + 120));
    EXPECT_EQ(p.fpGrid[0].ColWidth(1), 780);
    EXPECT_EQ(p.fpGrid[2].ColWidth(2), 420);
    EXPECT_EQ(p.imgEx.Top(), p.fpGrid[0].Top() + p.fpGrid[0].Height());

    // The analysis panel: tabs down its left, 15 apart, the content pane beside them.
    EXPECT_EQ(Of(p.picWork[0]), (Rect{60, 545, 2070, 345}));
    EXPECT_EQ(p.picWork[1].Top(), 905);
    EXPECT_EQ(p.picWork[4].Top(), 1985);
    EXPECT_EQ(p.picNopic.Left(), 2145);
    EXPECT_EQ(p.picNopic.Top(), 545);
    EXPECT_EQ(p.cboDX.Left() + p.cboDX.Width() + 50, p.imgSearch.Left());
    EXPECT_EQ(p.lblWork[3].MousePointer(), forms::vbCustom);

    // Head bar and left panel.
    EXPECT_EQ(dash.imgList.Left(), 12660);
    EXPECT_EQ(dash.lblRefresh.Left() + dash.lblRefresh.Width(), 12660 - 200);
    EXPECT_EQ(dash.lblLeft[1].Top() - dash.lblLeft[0].Top(), 340);
    EXPECT_EQ(dash.lblLeft[0].Left(), 870);
    EXPECT_EQ(dash.imgPic.Top() + dash.imgPic.Height(), dash.picLeft.Height());
}

TEST_F(Layout, ANarrowScreenShrinksTheFixedGapsAndADenseScreenKeepsThePixelSizes) {
    win32::System().screenWidth = 800;
    win32::System().dpi = 120;
    dlgDataFlow& dash = StartFullWidth();
    EXPECT_EQ(dash.m_dblScreenX, 0.78125);
    EXPECT_DOUBLE_EQ(dash.lblXXKB.Left() - dash.imgXXKB.Left(), 156.25);
    EXPECT_DOUBLE_EQ(dash.picLeft.Width(), 2910 * 0.78125 * dash.m_dblSizeRoot);
    EXPECT_EQ(dash.m_dblScale, 0.8);
    EXPECT_DOUBLE_EQ(dash.imgLogo.Width(), 4704);
    EXPECT_DOUBLE_EQ(dash.imgLogo.Height(), 744);
    EXPECT_DOUBLE_EQ(dash.Panel().fpGrid[0].RowHeight(1), 216);
    EXPECT_DOUBLE_EQ(dash.Panel().fpGrid[0].RowHeight(3), 36);
}

TEST_F(Layout, InactiveDashboardIgnoresResizesAndFailingStepsAreSkipped) {
    dlgDataFlow& dash = StartFullWidth();
    const Rect fx = Of(dash.picFx);
    startup::Process().g_bDashboardActive = false;
    MDIMain::Current()->Move(0, 0, 14000, 11000);
    EXPECT_EQ(Of(dash.picLeft).width, 2910) << "nothing moved";
    EXPECT_EQ(Of(dash.picFx), fx);

    dash.picMid.SetWidth(200);
    dash.RestoreAnalysisPanel();
    EXPECT_EQ(Of(dash.picFx), fx) << "a negative width leaves the panel where it was";

    // The foot picture of the left panel: on the foot when there is room, else right below the last link.
    dash.picLeft.Move(0, 1335, 2910, 9000);
    EXPECT_EQ(Of(dash.imgPic), (Rect{0, 9000 - 4140, 2910, 4140}));
    dash.picLeft.Move(0, 1335, 2910, 6000);
    EXPECT_EQ(Of(dash.imgPic), (Rect{0, dash.m_dblBottom, 2910, 6000 - dash.m_dblBottom}));
    dash.picLeft.Move(0, 1335, 2910, 3000);
    EXPECT_EQ(Of(dash.imgPic).top, dash.m_dblBottom) << "a negative height keeps the last place";
}

TEST_F(Layout, InnerArrangementsOfTheAnalysisPanelTheReportPanelAndTheBoard) {
    dlgDataFlow& dash = StartFullWidth();
    analysis::AnalysisPanel& p = dash.Panel();
    dash.picFx.Move(3060, 4525, 2145 + 6000 + 120, 4000);
    EXPECT_EQ(p.fpSpread.Width(), 6000);
    for (int c = 1; c <= p.fpSpread.MaxCols(); ++c) EXPECT_EQ(p.fpSpread.ColWidth(c), 1985);

    dash.picRight.Move(12660, 1335, 2700, 6000);
    EXPECT_EQ(Of(dash.picContent), (Rect{30, 0, 2700, 5450}));
    EXPECT_EQ(dash.VScrollRpt.Left() + dash.VScrollRpt.Width(), 2685);
    EXPECT_EQ(dash.imgImport.Left(), 150);
    EXPECT_EQ(dash.imgImport.Top(), 5600);
    EXPECT_FALSE(dash.imgImport.Visible());
    EXPECT_EQ(dash.imgSet.Left(), 862.5);
    EXPECT_EQ(dash.imgSet.Top(), 5600);

    // The first board column narrows only when the size root, to two decimals, is below 0.9.
    for (const auto& [root, width] : {std::pair{0.897, 780.0}, std::pair{0.893, 390.0}}) {
        dash.m_dblSizeRoot = root;
        dash.ArrangeInfoBoard();
        EXPECT_EQ(p.fpGrid[1].ColWidth(1), width) << root;
    }
}

}  // namespace
