// What the dashboard draws itself: frames around the analysis panel, its content pane, its chosen tab and the
// board panels, the dotted lines of the report panel; and the picture buttons' and links' hover looks.
#include "dashboard/dlgDataFlow.h"
#include "dashboard/modFunction_Dashboard.h"
#include "forms/App.h"
#include "forms/Runtime.h"
#include "runtime/Conversion.h"
#include "win32/Gdi.h"
#include "win32/Window.h"

using vb::Step;

namespace {

// Raw COLORREF values hold blue in the high byte, unlike the values built with RGB().
constexpr win32::COLORREF kFrameColour = 0xD8C1A5;
constexpr win32::COLORREF kWipeColour = 0xFFFFFF;
constexpr win32::COLORREF kDottedColour = 0xE0C0C0;
constexpr win32::COLORREF kTitleColour = win32::RGB(74, 93, 143);
constexpr win32::COLORREF kHotColour = win32::RGB(213, 111, 26);

// The control's window rectangle in its parent's client area, one pixel larger on every side.
win32::RECT OuterRect(const forms::Element& control) {
    win32::RECT rect;
    modFunction::GetCtlRect(control.hWnd(), rect, true);
    win32::InflateRect(rect, 1, 1);
    return rect;
}

}  // namespace

// The frame is one pixel outside pic, so it is drawn on the parent's DC, where that border lies
// inside the client area.
void dlgDataFlow::DrawPanelFrame(forms::PictureBox& pic) {
    const win32::HWND parent = win32::GetParent(pic.hWnd());
    const win32::HDC hdc = win32::GetDC(parent);
    Step([&] {
        win32::RECT rect = OuterRect(pic);
        modFunction::DrawFrameRect(rect, kFrameColour, hdc);
    });
    win32::ReleaseDC(parent, hdc);
}

void dlgDataFlow::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, win32::HDC hDC,
                           win32::COLORREF colour, int32_t style) {
    // The old object is selected back before the pen is deleted, so the DC never keeps a deleted
    // pen; LineTo leaves out the end point.
    const win32::HPEN pen = win32::CreatePen(style, 1, colour);
    const win32::HGDIOBJ previous = win32::SelectObject(hDC, pen);
    win32::MoveToEx(hDC, x1, y1);
    win32::LineTo(hDC, x2, y2);
    win32::SelectObject(hDC, previous);
    win32::DeleteObject(pen);
}

void dlgDataFlow::picBack_Paint() {
    // picBack is cleared and then frames picFx, its child.
    picBack.Cls();
    DrawPanelFrame(picFx);
}

void dlgDataFlow::picFx_Paint() {
    // Frames the content pane and the chosen tab, picWork at m_iCurAnalysis, on picFx's own DC.
    Step([&] { picFx.Cls(); });
    const win32::HDC hdc = win32::GetDC(picFx.hWnd());
    Step([&] {
        win32::RECT rect = OuterRect(m_panel->picNopic);
        modFunction::DrawFrameRect(rect, kFrameColour, hdc);
    });
    win32::RECT tab;
    Step([&] {
        tab = OuterRect(m_panel->picWork[m_panel->m_iCurAnalysis]);
        modFunction::DrawFrameRect(tab, kFrameColour, hdc);
        // The chosen tab opens into the content pane: its inner edge is wiped out but for the corners.
        DrawLine(tab.right - 1, tab.top + 1, tab.right - 1, tab.bottom - 1, hdc, kWipeColour,
                 win32::PS_SOLID);
    });
    win32::ReleaseDC(picFx.hWnd(), hdc);
}

void dlgDataFlow::picMid_Paint() {
    picMid.Cls();
    const win32::HDC hdc = win32::GetDC(picMid.hWnd());
    // Frames the three board panels picTx 0 to 2.
    for (int i = 0; i <= 2; ++i) {
        win32::RECT rect = OuterRect(m_panel->picTx[i]);
        modFunction::DrawFrameRect(rect, kFrameColour, hdc);
    }
    win32::ReleaseDC(picMid.hWnd(), hdc);
}

void dlgDataFlow::picRight_Paint() {
    picRight.Cls();
    // Twips are turned into pixels for GDI. A dotted line runs down the left edge, and another
    // runs across 10 pixels above imgImport's top.
    const double tx = forms::Screen().TwipsPerPixelX(), ty = forms::Screen().TwipsPerPixelY();
    const int32_t w = vb::CLng(picRight.Width() / tx);
    const int32_t h = vb::CLng(picRight.Height() / ty);
    const win32::HDC hdc = picRight.hDC();
    DrawLine(0, 0, 0, h, hdc, kDottedColour, win32::PS_DOT);
    const int32_t y = vb::CLng(imgImport.Top() / ty - 10);
    DrawLine(0, y, w, y, hdc, kDottedColour, win32::PS_DOT);
}

// ---- picture buttons

void dlgDataFlow::ResetSearchButton() {
    // Sets the same state value that GotFocus sets.
    Step([&] { modFunction::SetPicButtonState(m_panel->imgSearch, 2); });
}

void dlgDataFlow::PictureButton_GotFocus(forms::PictureBox& button) {
    // The tag's Status key is kept in step with the drawn state: focus gives 2, leaving gives 1,
    // and a mouse press draws 4 without changing the tag.
    modFunction::SetTagValue(button, "Status", "2");
    modFunction::SetPicButtonState(button, 2);
}

void dlgDataFlow::PictureButton_LostFocus(forms::PictureBox& button) {
    modFunction::SetTagValue(button, "Status", "1");
    modFunction::SetPicButtonState(button, 1);
}

void dlgDataFlow::PictureButton_MouseDown(forms::PictureBox& button) {
    modFunction::SetPicButtonState(button, 4);
}

void dlgDataFlow::PictureButton_MouseMove(forms::PictureBox& button, float X, float Y) {
    modFunction::PicButtonMouseMove(button, m_bCaptured, X, Y);
}

// ---- text-link hover

void dlgDataFlow::lblRefresh_MouseMove(int, int, float X, float Y) {
    // The link is hot only while the pointer lies within the label's bounds; imgXXKB_MouseMove
    // turns it cold when the pointer moves over the head image.
    const bool inside = X >= 0 && X <= lblRefresh.Width() && Y >= 0 && Y <= lblRefresh.Height();
    lblRefresh.SetFontUnderline(inside);
    lblRefresh.SetForeColor(inside ? kHotColour : kTitleColour);
}

void dlgDataFlow::imgXXKB_MouseMove(int, int, float, float) {
    const auto self = KeepAlive();
    forms::DoEvents();
    lblRefresh.SetFontUnderline(false);
    lblRefresh.SetForeColor(kTitleColour);
}

void dlgDataFlow::lblSub_MouseMove(int Index, int, int, float, float) {
    forms::Label& row = lblSub[Index];
    // Hidden rows, such as design row 0 before the list is filled, move nothing.
    if (!row.Visible()) return;
    lblBack.SetVisible(true);
    imgTool.SetVisible(true);
    // Offsets of 30 and 80 above the row match InitReportPanel's places for row 0 at 215, which
    // are 185 and 135.
    imgTool.SetTop(row.Top() - 30);
    lblBack.SetTop(row.Top() - 80);
}
