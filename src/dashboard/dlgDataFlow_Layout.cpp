// The dashboard's layout: scale factors, the panes placed in the window, and each pane's own arrangement.
// Every step that fails (a negative size, a missing control) is skipped and the next one runs.
#include <cmath>

#include "dashboard/dlgDataFlow.h"
#include "forms/App.h"
#include "forms/Picture.h"
#include "runtime/Conversion.h"
#include "startup/ProcessState.h"
#include "startup/QAVPublic.h"
#include "win32/Gdi.h"
#include "win32/System.h"
#include "win32/Window.h"

using vb::Step;

namespace {

// The left panel's and the right panel's widths at full scale, and the head bar's height.
constexpr double kLeftWidth = 2910;
constexpr double kRightWidth = 2700;
constexpr double kHeadHeight = 405;
// The picture at the foot of the left panel stands at this height when there is room for it.
constexpr double kFootPictureHeight = 4140;

// The colour of the lines DrawGridEdges draws beside and above each information grid.
constexpr win32::COLORREF kFrameColour = win32::RGB(165, 193, 216);

// Loads the resource again on each call; StackLinkRows calls it once per label.
forms::Picture HandCursor() {
    return forms::LoadResPicture("Hand", forms::vbResCursor);
}

// Icon and label rows of the left panel, each below the previous one; the first at the given place.
void StackLinkRows(forms::ControlArray<forms::Image>& icons, forms::ControlArray<forms::Label>& labels,
                   double firstLeft, double firstTop) {
    // Each later icon sits 100 twips below the one above it. Each label sits 150 right of icon 0's
    // right edge and 30 below its own icon's top. Icon 0 at (480, 120) and 240 tall puts icon 1 at
    // top 460 and label 1 at top 490.
    for (int i = 0; i <= icons.UBound(); ++i) {
        if (i == 0) {
            Step([&] { icons[0].Move(firstLeft, firstTop); });
            Step([&] { labels[0].Move(icons[0].Left() + icons[0].Width() + 150, icons[0].Top() + 30); });
        } else {
            Step([&] {
                icons[i].Move(icons[i - 1].Left(), icons[i - 1].Top() + icons[i - 1].Height() + 100);
            });
            Step([&] { labels[i].Move(labels[i - 1].Left(), icons[i].Top() + 30); });
        }
        // Each setting is its own Step, so a failed cursor load still leaves the pointer style
        // set.
        Step([&] { labels[i].SetMouseIcon(HandCursor()); });
        Step([&] { labels[i].SetMousePointer(forms::vbCustom); });
    }
}

}  // namespace

// m_dblScreenX shrinks the layout only below 1024 pixels: 800 gives 0.78125, and 1280 or more
// gives 1. m_dblSizeRoot is the square root of ScaleWidth / screen pixels / 15; a ScaleWidth of
// 19200 on a 1280-pixel screen gives sqrt(1) = 1.
void dlgDataFlow::CalcScreenScale() {
    const int16_t w = vb::CInt(win32::GetSystemMetrics(win32::SM_CXSCREEN));
    m_dblScreenX = w < 1024 ? w / 1024.0 : 1.0;
    m_dblSizeRoot = std::sqrt(ScaleWidth() / win32::GetSystemMetrics(win32::SM_CXSCREEN) / 15);
}

// The DC is held only long enough to read the DPI scale. Each grid's row `thin` (3 for grid 0, 5
// for the others) is a 45-twip separator and every other row is 270, all times S. The grid's
// height is its rows' total plus 80 (grid 0) or 130, scaled. With S = 1, a 4-row grid 0 gives
// 270*3 + 45 = 855 and a height of 935. Grid 1's total is kept without the margin for
// ArrangeInfoBoard.
void dlgDataFlow::SetInfoGridHeights() {
    const win32::HDC hdc = win32::GetDC(hWnd());
    const double S = QAVPublic::GetDpiScale(hdc, true);
    win32::ReleaseDC(hWnd(), hdc);
    m_dblScale = S;
    for (int i = 0; i <= 2; ++i) {
        controls::Spread& grid = m_panel->fpGrid[i];
        const int32_t thin = i == 0 ? 3 : 5;
        double total = 0;
        for (int32_t r = 1; r <= grid.MaxRows(); ++r) {
            grid.SetRowHeight(r, r == thin ? 45 * S : 270 * S);
            total += grid.RowHeight(r);
        }
        grid.SetHeight(total + (i == 0 ? 80 : 130) * S);
        if (i == 1) m_dblGrid1Height = total;
    }
}

// The logo has a fixed scaled size and imgHalvex keeps its own width at the right edge. imgScreth
// stretches across the gap: W 20000, S 1 and halvex 2000 put it at 5880, 12120 wide. Each Move
// reads the sizes set by the Moves before it.
void dlgDataFlow::ArrangeBanner() {
    const double W = picBack.ScaleWidth();
    const double S = m_dblScale;
    Step([&] { imgLogo.Move(0, 0, 5880 * S, 930 * S); });
    Step([&] { imgHalvex.Move(W - imgHalvex.Width(), imgLogo.Top(), imgHalvex.Width(), imgLogo.Height()); });
    Step([&] {
        imgScreth.Move(imgLogo.Width(), imgLogo.Top(), W - imgLogo.Width() - imgHalvex.Width(),
                       imgLogo.Height());
    });
}

// The head's left part is as wide as picLeft (kLeftWidth * X * R, as in Form_Resize), so imgLine
// falls on the panel's edge. imgList starts where picRight starts, and the refresh label and icon
// are placed leftwards from it.
void dlgDataFlow::ArrangeHeadBar() {
    const double X = m_dblScreenX, R = m_dblSizeRoot;
    Step([&] { imgHead.Move(0, 0, kLeftWidth * X * R, picHead.ScaleHeight()); });
    Step([&] { lblLeftTitle.Move(480, (imgHead.Height() - lblLeftTitle.Height()) / 2); });
    Step([&] { imgLine.Move(imgHead.Width(), 0, imgLine.Width(), imgHead.Height()); });
    Step([&] { imgXXKB.Move(imgHead.Width(), 0, picHead.Width() - imgHead.Width(), picHead.Height()); });
    Step([&] { lblXXKB.Move(imgXXKB.Left() + 200 * X, lblLeftTitle.Top()); });
    Step([&] { imgList.Move(ScaleWidth() - kRightWidth * X * R, 0, imgList.Width(), imgXXKB.Height()); });
    Step([&] {
        lblRefresh.Move(imgList.Left() - lblRefresh.Width() - 200 * X,
                        (imgXXKB.Height() - lblRefresh.Height()) / 2);
    });
    Step([&] {
        imgRefresh.Move(lblRefresh.Left() - imgRefresh.Width() - 20 * X,
                        (imgXXKB.Height() - imgRefresh.Height()) / 2);
    });
    Step([&] { lblCYBB.Move(imgList.Left() + 50 * X, lblXXKB.Top()); });
}

void dlgDataFlow::ArrangeLeftPanel() {
    // The top rows are placed before FillLeftLinks fills them. The last top icon's bottom then
    // sets where the separator and statement rows go. picLeft_Resize later overwrites m_dblBottom
    // with the bottom of the statement rows.
    StackLinkRows(imgLeft, lblLeft, 480, 120);
    Step([&] { FillLeftLinks(); });
    Step([&] {
        forms::Image& last = imgLeft[imgLeft.UBound()];
        m_dblBottom = last.Top() + last.Height();
    });
    Step([&] { imgSep.Move(320, m_dblBottom + 100); });
    Step([&] { lblCWFX.Move(480, imgSep.Top() + (imgSep.Height() - lblCWFX.Height()) / 2); });
    // imgSep.Top() is read when this line runs. If the Move above failed, the separator's old
    // place is used.
    StackLinkRows(imgBottom, lblBottom, 480, imgSep.Top() + imgSep.Height() + 120);
    Step([&] { BindStatementLinks(); });
}

void dlgDataFlow::picLeft_Resize() {
    Step([&] { imgLeftBack.Move(0, 0, picLeft.Width(), picLeft.Height()); });
    Step([&] { imgLeftLine.Move(picLeft.Width(), 0, imgLeftLine.Width(), picLeft.Height()); });
    Step([&] {
        forms::Image& last = imgBottom[imgBottom.UBound()];
        m_dblBottom = last.Top() + last.Height();
    });
    Step([&] {
        // When the links end above it, the foot picture keeps its full 4140-twip height at the
        // panel's bottom. Otherwise it starts under the last link and takes the height that
        // remains. A panel 9000 tall with links ending at 4000 has 4000 < 4860, so the picture
        // goes at 4860.
        if (static_cast<float>(m_dblBottom) < picLeft.Height() - kFootPictureHeight)
            imgPic.Move(0, picLeft.Height() - kFootPictureHeight, picLeft.Width(), kFootPictureHeight);
        else
            imgPic.Move(0, m_dblBottom, picLeft.Width(), picLeft.Height() - m_dblBottom);
    });
}

void dlgDataFlow::ArrangeInfoBoard() {
    analysis::AnalysisPanel& p = *m_panel;
    const double R = m_dblSizeRoot;
    for (int i = 0; i <= p.picTx.UBound(); ++i) {
        // Pane 0 starts at 150. Each later pane starts 120 right of the one before, and if reading
        // that pane fails it falls back to 150.
        double left = 150;
        Step([&] {
            if (i > 0) left = p.picTx[i - 1].Left() + p.picTx[i - 1].Width() + 120;
        });
        // The width keeps 150 margins and two 120 gaps in picMid, split three ways: picMid 9540
        // wide gives panes 3000 wide at 150, 3270 and 6390.
        Step([&] { p.picTx[i].Move(left, 150, (picMid.Width() - 300 - 240) / 3); });
        // The pane height uses grid 1's row total for every pane, so all panes match.
        Step([&] { p.picTx[i].SetHeight(585 + m_dblGrid1Height + 130); });
        Step([&] { p.img[i].Move(15, 0, p.picTx[i].Width() - 30, 345); });
        Step([&] { p.lblTx[i].Move(90 * R, (p.img[i].Height() - p.lblTx[i].Height()) / 2); });
        Step([&] {
            p.lblXt[i].Move(p.picTx[i].Width() - p.lblXt[i].Width(),
                            (p.img[i].Height() - p.lblXt[i].Height()) / 2);
        });
        Step([&] {
            p.fpGrid[i].Move(120 * R, p.img[i].Top() + p.img[i].Height() + 120, p.picTx[i].Width() - 240);
        });
        // Column 1 narrows to 390 when R, rounded to two places, is below 0.9; otherwise it is
        // 780.
        Step([&] { p.fpGrid[i].SetColWidth(1, vb::Round(R, 2) < 0.9 ? 390 : 780); });
        // Grids 0 and 1 give column 2 the rest of the width less 30. Grid 2 has a fixed 420 column
        // 2, and column 3 takes the rest less 50.
        Step([&] {
            controls::Spread& grid = p.fpGrid[i];
            if (i <= 1) {
                grid.SetColWidth(2, grid.Width() - grid.ColWidth(1) - 30);
            } else {
                grid.SetColWidth(2, 420);
                grid.SetColWidth(3, grid.Width() - grid.ColWidth(1) - grid.ColWidth(2) - 50);
            }
        });
        // Only pane 0 has imgEx, which fills from under its grid down to 120 above the pane's
        // bottom.
        if (i == 0)
            Step([&] {
                controls::Spread& grid = p.fpGrid[0];
                const double top = grid.Top() + grid.Height();
                p.imgEx.Move(grid.Left(), top, grid.Width(), p.picTx[0].Height() - top - 120);
            });
    }
    // picMid gets the pane height plus its 150 top and 120 bottom margins. Form_Resize never sets
    // this height.
    Step([&] { picMid.SetHeight(p.picTx[0].Height() + 150 + 120); });
}

// picFx fills the space under picMid: 150 in from picLeft's right edge, picMid's width less 300,
// ending 150 above picBack's bottom. The analysis panel can call this too, to put picFx back in
// its place.
void dlgDataFlow::RestoreAnalysisPanel() {
    Step([&] {
        picFx.Move(picLeft.Left() + picLeft.Width() + 150, picMid.Top() + picMid.Height(),
                   picMid.Width() - 300, picBack.ScaleHeight() - picMid.Top() - picMid.Height() - 150);
    });
}

void dlgDataFlow::Form_Resize() {
    // Skipped while g_bDashboardActive is false (Form_Activate sets it, Form_Deactivate clears
    // it), so an inactive dashboard keeps its last layout.
    if (!startup::Process().g_bDashboardActive) return;
    Step([&] { CalcScreenScale(); });
    // X and R are read after the scale step, so a failed CalcScreenScale leaves the previous
    // factors in use.
    const double X = m_dblScreenX, R = m_dblSizeRoot;
    Step([&] { picBack.Move(0, 0, ScaleWidth(), ScaleHeight()); });
    Step([&] { picTop.Move(0, 0, picBack.ScaleWidth(), imgLogo.Height()); });
    Step([&] { picHead.Move(0, picTop.Top() + picTop.Height(), picBack.ScaleWidth(), kHeadHeight); });
    Step([&] {
        const double top = picHead.Top() + picHead.Height();
        picLeft.Move(0, top, kLeftWidth * X * R, picBack.ScaleHeight() - top);
    });
    Step([&] {
        picRight.Move(picBack.ScaleWidth() - kRightWidth * X * R, picLeft.Top(), kRightWidth * X * R,
                      picLeft.Height());
    });
    // Only picMid's place and width are set here; its height comes from ArrangeInfoBoard.
    Step([&] {
        picMid.Move(picLeft.Width(), picLeft.Top(),
                    picBack.ScaleWidth() - picLeft.Width() - picRight.Width());
    });
    // Runs last because it reads picLeft's and picMid's new places.
    RestoreAnalysisPanel();
}

void dlgDataFlow::picTop_Resize() {
    ArrangeBanner();
}

void dlgDataFlow::picFx_Resize() {
    analysis::AnalysisPanel& p = *m_panel;
    const double R = m_dblSizeRoot;
    // Each search-bar control is placed right to left from imgSearch, 50 twips left of the control
    // to its right. Labels go on lblJYFX's row and combo boxes on cboDX's row.
    Step([&] { p.imgHx.Move(10, 0, picFx.Width() - 30, 395); });
    Step([&] { p.lblJYFX.Move(90 * R, (p.imgHx.Height() - p.lblJYFX.Height()) / 2); });
    Step([&] {
        p.imgSearch.Move(p.imgHx.Width() - p.imgSearch.Width() - 120 * R,
                         (p.imgHx.Height() - p.imgSearch.Height()) / 2);
    });
    Step([&] {
        p.cboDX.Move(p.imgSearch.Left() - p.cboDX.Width() - 50, (p.imgHx.Height() - p.cboDX.Height()) / 2);
    });
    Step([&] { p.lblDX.Move(p.cboDX.Left() - p.lblDX.Width() - 50, p.lblJYFX.Top()); });
    Step([&] { p.cboDJ.Move(p.lblDX.Left() - p.cboDJ.Width() - 50, p.cboDX.Top()); });
    Step([&] { p.lblDJ.Move(p.cboDJ.Left() - p.lblDJ.Width() - 50, p.lblJYFX.Top()); });
    Step([&] { p.cboSJ.Move(p.lblDJ.Left() - p.cboSJ.Width() - 50, p.cboDX.Top()); });
    Step([&] { p.lblSJ.Move(p.cboSJ.Left() - p.lblSJ.Width() - 50, p.lblJYFX.Top()); });
    // The work buttons form a column: the first 150 below imgHx, and each later one 15 below the
    // one before, at the same size.
    for (int i = 0; i <= p.picWork.UBound(); ++i) {
        if (i == 0) {
            Step([&] { p.picWork[0].Move(60 * R, 150 + p.imgHx.Height(), 2070 * R, 345); });
        } else {
            Step([&] {
                forms::PictureBox& above = p.picWork[i - 1];
                p.picWork[i].Move(above.Left(), above.Top() + above.Height() + 15, above.Width(),
                                  above.Height());
            });
        }
        Step([&] { p.lblWork[i].Move(90, (p.picWork[i].Height() - p.lblWork[i].Height()) / 2); });
        Step([&] { p.lblWork[i].SetMouseIcon(forms::LoadResPicture("HAND", forms::vbResCursor)); });
        Step([&] { p.lblWork[i].SetMousePointer(forms::vbCustom); });
    }
    // picNopic is placed first and then sized from its new place. It fills picFx right of the work
    // column, to 120 short of the right and bottom edges.
    Step([&] { p.picNopic.Move(p.picWork[0].Left() + p.picWork[0].Width() + 15, p.picWork[0].Top()); });
    Step([&] {
        p.picNopic.Move(p.picNopic.Left(), p.picNopic.Top(), picFx.Width() - p.picNopic.Left() - 120,
                        picFx.Height() - p.picNopic.Top() - 120);
    });
    Step([&] {
        p.lblNoData.Move((p.picNopic.Width() - p.lblNoData.Width()) / 2,
                         (p.picNopic.Height() - p.lblNoData.Height()) / 2);
    });
    Step([&] { p.MSChart.Move(120, 120, p.picNopic.Width() - 240, p.picNopic.Height() - 240); });
    Step([&] {
        // Every column gets a third of the grid's width less 15, however many columns MaxCols
        // reports.
        p.fpSpread.Move(0, 0, p.picNopic.Width(), 1695);
        for (int32_t c = 1; c <= p.fpSpread.MaxCols(); ++c)
            p.fpSpread.SetColWidth(c, p.fpSpread.Width() / 3 - 15);
    });
}

// A resize scrolls the report list back to its top before UpdateReportScroll recomputes it.
// ZOrder(0) keeps the bar above the list's labels.
void dlgDataFlow::picRight_Resize() {
    const double R = m_dblSizeRoot;
    Step([&] { picContent.Move(30, 0, picRight.Width(), picRight.Height() - 550); });
    Step([&] {
        VScrollRpt.Move(picContent.Width() - VScrollRpt.Width() - 15, 0, VScrollRpt.Width(),
                        picContent.Height());
    });
    Step([&] {
        VScrollRpt.ZOrder(0);
        VScrollRpt.SetValue(0);
    });
    Step([&] { UpdateReportScroll(); });
    // imgImport sits 400 above picRight's bottom, and imgSet is centred on the same row.
    Step([&] { imgImport.Move(150 * R, picRight.Height() - 400); });
    Step([&] { imgSet.Move((picRight.Width() - imgSet.Width()) / 2, imgImport.Top()); });
}

// Cls wipes the pane, the frame lines beside its grid included, so they are drawn again straight
// after.
void dlgDataFlow::picTx_Paint(int Index) {
    m_panel->picTx[Index].Cls();
    DrawGridEdges(m_panel->fpGrid[Index]);
}

// Draws on the grid's parent, so the lines fall just outside the grid: one 15 twips left of it
// from top to bottom, one 15 twips above it reaching its right edge. Twips become pixels through
// the screen's twips per pixel: at 15, a Left of 1200 gives x = (1200 - 15) / 15 = 79.
void dlgDataFlow::DrawGridEdges(controls::Spread& grid) {
    const win32::HWND panel = win32::GetParent(grid.hWnd());
    const win32::HDC hdc = win32::GetDC(panel);
    Step([&] {
        const double tx = forms::Screen().TwipsPerPixelX(), ty = forms::Screen().TwipsPerPixelY();
        const double L = grid.Left(), T = grid.Top(), W = grid.Width(), H = grid.Height();
        const int32_t x = vb::CLng((L - 15) / tx);
        DrawLine(x, vb::CLng(T / ty), x, vb::CLng((T + H) / ty), hdc, kFrameColour, win32::PS_SOLID);
        const int32_t y = vb::CLng((T - 15) / ty);
        DrawLine(x, y, vb::CLng((L + W) / tx), y, hdc, kFrameColour, win32::PS_SOLID);
    });
    // The DC is released outside the Step, so it is freed even when drawing fails.
    win32::ReleaseDC(panel, hdc);
}
