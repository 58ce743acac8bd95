// Shared routines of the dashboard: texts of key=value pairs in a control's Tag, the picture buttons' states
// and hover, and the frames drawn around controls.
#pragma once

#include <string>
#include <string_view>

#include "forms/Controls.h"
#include "win32/Types.h"

namespace modFunction {

// The value of key in a Tag of "key=value;" pairs, "" when absent. The key is found as plain text without
// regard to case.
std::string GetTagValue(std::string_view tag, std::string_view key);
// Rewrites the pair of key in the element's Tag, leaving every other pair where it was. A key the Tag does
// not hold yet is appended as a new pair.
void SetTagValue(forms::Element& obj, std::string_view key, std::string_view value);

// The picture button's bitmap of a state: "BTN_" + the Tag's Name + "_" + state.
void SetPicButtonState(forms::PictureBox& button, int state);
// The hover: the first move onto the button takes the mouse capture and shows it hot; a move outside it while
// captured lets go and shows the resting state of its Tag (1 when it has none). The edges count as inside.
void PicButtonMouseMove(forms::PictureBox& button, bool& captured, float X, float Y);

// A one-pixel frame of the colour just inside the rectangle.
void DrawFrameRect(win32::RECT& rect, win32::COLORREF colour, win32::HDC hDC);
// The window's outer rectangle in the client coordinates of its parent window.
void GetCtlRect(win32::HWND hWnd, win32::RECT& rect, bool bParent);

}  // namespace modFunction
