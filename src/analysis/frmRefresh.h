// The modal dialog "自动刷新设置": automatic refresh of the information board off, or every n minutes.
#pragma once

#include "forms/Controls.h"
#include "forms/Form.h"

namespace analysis {

class AnalysisPanel;

class frmRefresh final : public forms::Form {
public:
    // The dashboard whose timer OK sets; by default the dashboard alive when OK is pressed.
    explicit frmRefresh(AnalysisPanel* dashboard = nullptr);

    forms::OptionButton optNotRef;
    forms::OptionButton optRef;
    forms::TextBox txtValue;
    forms::Label lblMinutes;
    forms::CommandButton cmdOK;
    forms::CommandButton cmdExit;

    void Form_Load();
    void optRef_Click();
    void optNotRef_Click();
    void txtValue_KeyPress(int& KeyAscii);
    void txtValue_KeyDown(int& KeyCode, int& Shift);
    bool ValidateInput();
    void cmdOK_Click();
    void cmdExit_Click();

private:
    AnalysisPanel* Dashboard() const;
    AnalysisPanel* dashboard_;
};

}  // namespace analysis
