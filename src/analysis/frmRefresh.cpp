// The refresh-settings dialog: the interval of the board's automatic refresh, or no automatic refresh.
#include "analysis/frmRefresh.h"

#include <string>

#include "analysis/AnalysisPanel.h"
#include "forms/App.h"
#include "runtime/Conversion.h"
#include "runtime/Strings.h"
#include "startup/modFunction.h"

namespace analysis {

frmRefresh::frmRefresh(AnalysisPanel* dashboard) : dashboard_(dashboard) {
    SetName("frmRefresh");
    SetCaption("自动刷新设置");
    // Border style 3 is the fixed-dialog border.
    SetBorderStyle(3);
    Move(0, 0, 4200, 2400);

    const auto place = [this](forms::Control& c, const char* name, double left, double top, double width,
                              double height) {
        c.SetName(name);
        c.SetContainer(*this);
        c.Move(left, top, width, height);
    };
    place(optNotRef, "optNotRef", 360, 240, 2400, 300);
    optNotRef.SetCaption("不自动刷新");
    place(optRef, "optRef", 360, 660, 720, 300);
    optRef.SetCaption("每隔");
    place(txtValue, "txtValue", 1110, 660, 720, 300);
    place(lblMinutes, "lblMinutes", 1920, 705, 1500, 240);
    lblMinutes.SetCaption("分钟自动刷新");
    place(cmdOK, "cmdOK", 900, 1260, 1095, 375);
    cmdOK.SetCaption("确定(&O)");
    place(cmdExit, "cmdExit", 2220, 1260, 1095, 375);
    cmdExit.SetCaption("取消(&C)");

    OnLoad = [this] { Form_Load(); };
    optRef.OnClick = [this] { optRef_Click(); };
    optNotRef.OnClick = [this] { optNotRef_Click(); };
    txtValue.OnKeyPress = [this](int& KeyAscii) { txtValue_KeyPress(KeyAscii); };
    txtValue.OnKeyDown = [this](int& KeyCode, int& Shift) { txtValue_KeyDown(KeyCode, Shift); };
    cmdOK.OnClick = [this] { cmdOK_Click(); };
    cmdExit.OnClick = [this] { cmdExit_Click(); };
}

AnalysisPanel* frmRefresh::Dashboard() const {
    // The fallback is looked up when OK is pressed, so it finds the panel alive at that moment.
    return dashboard_ ? dashboard_ : AnalysisPanel::Current();
}

void frmRefresh::Form_Load() {
    const std::string setting = forms::GetSetting(kRefreshApp, kRefreshSection, kRefreshKey, "0");
    // Choosing an option raises its click, which enables or disables the text box.
    if (setting != "0") {
        optRef.SetValue(true);
        txtValue.SetText(setting);
    } else {
        optNotRef.SetValue(true);
    }
}

void frmRefresh::optRef_Click() {
    txtValue.SetEnabled(true);
    txtValue.SetBackColor(forms::vbWindowBackground);
}

void frmRefresh::optNotRef_Click() {
    txtValue.SetEnabled(false);
    txtValue.SetBackColor(forms::vbButtonFace);
}

void frmRefresh::txtValue_KeyPress(int& KeyAscii) {
    const bool digit = KeyAscii >= 48 && KeyAscii <= 57;
    // Digits, 46 (the period), 8 (backspace) and 190 pass through. Any other key is cancelled by
    // setting it to 0.
    if (!digit && KeyAscii != 46 && KeyAscii != 8 && KeyAscii != 190) KeyAscii = 0;
}

void frmRefresh::txtValue_KeyDown(int&, int&) {}

bool frmRefresh::ValidateInput() {
    const std::string text = vb::Trim(txtValue.Text());
    const char* refusal = nullptr;
    // The checks run in order: empty, not numeric, not above zero, then leading period. For
    // example, ".5" is numeric and above zero, so only the fourth check refuses it, while "0.5"
    // passes.
    if (text.empty())
        refusal = "请输入自动刷新时间间隔!";
    else if (!vb::IsNumeric(text))
        refusal = "时间必须为数值!";
    else if (vb::CDbl(text) <= 0)
        refusal = "时间必须大于零!";
    else if (vb::Left(text, 1) == ".")
        refusal = "时间不能以.开头!";
    else {
        // The dashboard counts the interval in seconds in a 32-bit number.
        try {
            // Called only for its error: it raises when the minutes × 60 do not fit in the count
            // of seconds.
            RefreshSeconds(text);
        } catch (const vb::Error&) {
            refusal = "自动刷新时间间隔过大!";
        }
    }
    if (!refusal) return true;
    modFunction::ShowMessage(refusal, false);
    return false;
}

void frmRefresh::cmdOK_Click() {
    AnalysisPanel* dashboard = Dashboard();
    try {
        if (optNotRef.Value()) {
            // Turning the refresh off saves "0" without looking at the text box.
            forms::SaveSetting(kRefreshApp, kRefreshSection, kRefreshKey, "0");
            if (dashboard) dashboard->tmrRefresh.SetEnabled(false);
        } else {
            // ValidateInput has already shown its message, and the dialog stays open.
            if (!ValidateInput()) return;
            const std::string text = vb::Trim(txtValue.Text());
            // Converted before saving, so a conversion error leaves the old setting in place.
            const int32_t seconds = RefreshSeconds(text);
            forms::SaveSetting(kRefreshApp, kRefreshSection, kRefreshKey, text);
            if (dashboard) {
                dashboard->tmrRefresh.SetEnabled(true);
                dashboard->RefreshTime = seconds;
                // The count restarts so that the new interval runs from zero.
                dashboard->RefreshTimeIncreament = 0;
            }
        }
    } catch (const vb::Error& e) {
        // The setting could not be stored: the dialog stays open with what the user chose.
        modFunction::ShowMessage(e.Description(), false);
        return;
    }
    // Reached only when the setting was saved without error.
    Unload();
}

void frmRefresh::cmdExit_Click() {
    // Closes the dialog without saving or touching the timer.
    Unload();
}

}  // namespace analysis
