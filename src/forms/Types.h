// Constants and small value types the forms layer shares with the console's code.
#pragma once

#include <cstdint>
#include <string>

namespace forms {

// Show styles.
inline constexpr int vbModeless = 0;
inline constexpr int vbModal = 1;

// Window states.
inline constexpr int vbNormal = 0;
inline constexpr int vbMinimized = 1;
inline constexpr int vbMaximized = 2;

// Why a form is being unloaded (QueryUnload's UnloadMode).
inline constexpr int vbFormControlMenu = 0;  // the user's close box or window menu
inline constexpr int vbFormCode = 1;         // the program's Unload
inline constexpr int vbAppWindows = 2;       // the window system ends the session
inline constexpr int vbAppTaskManager = 3;
inline constexpr int vbFormMDIForm = 4;  // a child closing because its MDI window closes
inline constexpr int vbFormOwner = 5;

// MDI arrangement.
inline constexpr int vbCascade = 0;
inline constexpr int vbTileHorizontal = 1;
inline constexpr int vbTileVertical = 2;
inline constexpr int vbArrangeIcons = 3;

// Mouse buttons and shift keys as the mouse and key events report them.
inline constexpr int vbLeftButton = 1;
inline constexpr int vbRightButton = 2;
inline constexpr int vbMiddleButton = 4;
inline constexpr int vbShiftMask = 1;
inline constexpr int vbCtrlMask = 2;
inline constexpr int vbAltMask = 4;

// Mouse pointers.
inline constexpr int vbDefault = 0;
inline constexpr int vbArrow = 1;
inline constexpr int vbHourglass = 11;
inline constexpr int vbCustom = 99;

// Alignment of a docked control in its form.
inline constexpr int vbAlignNone = 0;
inline constexpr int vbAlignTop = 1;
inline constexpr int vbAlignBottom = 2;
inline constexpr int vbAlignLeft = 3;
inline constexpr int vbAlignRight = 4;

// Text alignment of labels and text boxes.
inline constexpr int vbLeftJustify = 0;
inline constexpr int vbRightJustify = 1;
inline constexpr int vbCenter = 2;

// BackStyle of a label.
inline constexpr int vbTransparent = 0;
inline constexpr int vbOpaque = 1;

// Message boxes: buttons, icons, default button, and the answers.
inline constexpr int vbOKOnly = 0;
inline constexpr int vbOKCancel = 1;
inline constexpr int vbAbortRetryIgnore = 2;
inline constexpr int vbYesNoCancel = 3;
inline constexpr int vbYesNo = 4;
inline constexpr int vbRetryCancel = 5;
inline constexpr int vbCritical = 16;
inline constexpr int vbQuestion = 32;
inline constexpr int vbExclamation = 48;
inline constexpr int vbInformation = 64;
inline constexpr int vbDefaultButton2 = 256;
inline constexpr int vbDefaultButton3 = 512;
inline constexpr int vbOK = 1;
inline constexpr int vbCancel = 2;
inline constexpr int vbAbort = 3;
inline constexpr int vbRetry = 4;
inline constexpr int vbIgnore = 5;
inline constexpr int vbYes = 6;
inline constexpr int vbNo = 7;

// Key codes the console tests.
inline constexpr int vbKeyBack = 8;
inline constexpr int vbKeyReturn = 13;
inline constexpr int vbKeyEscape = 27;
inline constexpr int vbKeyA = 65;
inline constexpr int vbKeyZ = 90;
inline constexpr int vbKeyAdd = 107;
inline constexpr int vbKeyF1 = 112;
inline constexpr int vbKeyF10 = 121;
inline constexpr int vbKeyF12 = 123;

// System colours as forms store them (&H800000nn).
inline constexpr uint32_t vbWindowBackground = 0x80000005u;
inline constexpr uint32_t vbButtonFace = 0x8000000Fu;
inline constexpr uint32_t vbWindowText = 0x80000008u;

// Errors the forms runtime raises besides the standard ones.
namespace FormErr {
inline constexpr int32_t OutOfStackSpace = 28;
inline constexpr int32_t ElementDoesNotExist = 340;
inline constexpr int32_t ObjectAlreadyLoaded = 360;
inline constexpr int32_t CantUnloadDesignElement = 362;
inline constexpr int32_t CantSizeMinMax = 384;  // a form can't be moved or sized while minimised or maximised
inline constexpr int32_t AlreadyShownModeless = 400;
inline constexpr int32_t InvalidPicture = 481;
}  // namespace FormErr

struct Font {
    std::string Name = "宋体";
    double Size = 9;  // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool operator==(const Font&) const = default;
};

}  // namespace forms
