// Tag pairs, picture buttons and frames of the dashboard.
#include "dashboard/modFunction_Dashboard.h"

#include "forms/Picture.h"
#include "runtime/Conversion.h"
#include "runtime/Strings.h"
#include "win32/Gdi.h"
#include "win32/Window.h"

namespace modFunction {

// The key is found as text anywhere in the tag, ignoring case. The value runs from the first "="
// after the key up to the next ";" or to the end. For example, with "Name=Ok;Status=2;" and key
// Status, p=9, q=15 and r=17, so Mid gives "2".
std::string GetTagValue(std::string_view tag, std::string_view key) {
    const int32_t p = vb::InStr(tag, key, vb::CompareMethod::Text);
    if (p == 0) return {};
    const int32_t q = vb::InStr(p, tag, "=");
    if (q == 0) return {};
    const int32_t r = vb::InStr(q + 1, tag, ";");
    return r == 0 ? vb::Mid(tag, q + 1) : vb::Mid(tag, q + 1, r - q - 1);
}

// Everything from the key up to and including its ";" is replaced. For example, setting Status to
// 1 in "Name=Ok;Status=2;" gives "Name=Ok;" + "Status=1;" + "", which is "Name=Ok;Status=1;".
void SetTagValue(forms::Element& obj, std::string_view key, std::string_view value) {
    const std::string tag = obj.Tag();
    const std::string pair = std::string(key) + "=" + std::string(value) + ";";
    const int32_t p = vb::InStr(tag, key, vb::CompareMethod::Text);
    if (p == 0) {
        obj.SetTag(tag + pair);
        return;
    }
    const int32_t r = vb::InStr(p, tag, ";");
    obj.SetTag(vb::Left(tag, p - 1) + pair + (r == 0 ? std::string() : vb::Mid(tag, r + 1)));
}

void SetPicButtonState(forms::PictureBox& button, int state) {
    const std::string family = GetTagValue(button.Tag(), "Name");
    // The state number is written without padding, so family X in state 3 loads "BTN_X_3".
    button.SetPicture(
        forms::LoadResPicture("BTN_" + family + "_" + std::to_string(state), forms::vbResBitmap));
}

// The caller owns `captured`. Holding the capture means moves beyond the button still arrive here,
// which is how leaving it is noticed. Status is read with Val, and a blank Status gives 1.
void PicButtonMouseMove(forms::PictureBox& button, bool& captured, float X, float Y) {
    if (!captured) {
        win32::SetCapture(button.hWnd());
        SetPicButtonState(button, 3);
        captured = true;
    } else if (X < 0 || X > button.Width() || Y < 0 || Y > button.Height()) {
        win32::ReleaseCapture();
        captured = false;
        const std::string s = vb::Trim(GetTagValue(button.Tag(), "Status"));
        SetPicButtonState(button, s.empty() ? 1 : static_cast<int>(vb::Val(s)));
    }
}

void DrawFrameRect(win32::RECT& rect, win32::COLORREF colour, win32::HDC hDC) {
    // Each call creates and deletes its own brush.
    const win32::HBRUSH brush = win32::CreateSolidBrush(colour);
    win32::FrameRect(hDC, rect, brush);
    win32::DeleteObject(brush);
}

void GetCtlRect(win32::HWND hWnd, win32::RECT& rect, bool bParent) {
    win32::GetWindowRect(hWnd, rect);
    // With bParent false the rectangle stays in screen coordinates.
    if (!bParent) return;
    const win32::HWND parent = win32::GetParent(hWnd);
    win32::POINT topLeft{rect.left, rect.top}, bottomRight{rect.right, rect.bottom};
    win32::ScreenToClient(parent, topLeft);
    win32::ScreenToClient(parent, bottomRight);
    rect = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

}  // namespace modFunction
