// The dashboard: the console's home window with its banner, head bar, left-panel links, statement links,
// information board, analysis panel and report list.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ado/Recordset.h"
#include "analysis/AnalysisHost.h"
#include "analysis/AnalysisPanel.h"
#include "controls/ActiveBar.h"
#include "forms/ControlArray.h"
#include "forms/Controls.h"
#include "forms/Form.h"
#include "shell/DashboardSeam.h"
#include "win32/Types.h"

class dlgDataFlow final : public forms::Form,
                          public shell::DashboardSeam,
                          public analysis::AnalysisHost,
                          public std::enable_shared_from_this<dlgDataFlow> {
public:
    dlgDataFlow();
    ~dlgDataFlow() override;

    // ---- public members other windows call ----
    // The whole report catalogue, and the reports offered to the report list; errors go to the caller.
    ado::RecordsetPtr GetRptList();
    ado::RecordsetPtr GetRptListMird();
    // Report import (also the main window's data-transfer command); logs in again when something came in.
    void imgImport_Click() override;
    // A setting of the account set as a whole number, 0 when absent or unreadable.
    int16_t GetProfileValue(std::string_view sFCategory, std::string_view sKey);
    // The report settings dialog; logs in again when it saved a new choice.
    void SetReport() override;
    // The automatic refresh's interval and the seconds counted since the last refresh.
    int32_t RefreshTime() const;
    void SetRefreshTime(int32_t seconds);
    int32_t RefreshTimeIncreament() const;
    void SetRefreshTimeIncreament(int32_t seconds);

    // ---- what the main window and the analysis panel ask of it ----
    forms::Form& DashboardForm() override { return *this; }
    void RestoreAnalysisPanel() override;
    void ReleasePictureButtonCapture() override;
    ado::RecordsetPtr GetRsBySQL(std::string_view sql) override;
    // Keeps this dashboard in being while a handler lets window events run: a re-login among them unloads it
    // and the main window lets it go. Empty for a dashboard not made by forms::New.
    std::shared_ptr<void> KeepAlive() override;

    // ---- design ----
    std::shared_ptr<controls::ActiveBar> Bar;
    forms::PictureBox picBack, picTop, picHead, picLeft, picRight, picMid, picFx;
    // banner
    forms::Image imgLogo, imgScreth, imgHalvex;
    // head bar
    forms::Image imgHead, imgLine, imgXXKB, imgList, imgRefresh;
    forms::Label lblLeftTitle, lblXXKB, lblRefresh, lblCYBB;
    // left panel
    forms::Image imgLeftBack, imgLeftLine, imgSep, imgPic;
    forms::ControlArray<forms::Image> imgLeft{"imgLeft"}, imgBottom{"imgBottom"};
    forms::ControlArray<forms::Label> lblLeft{"lblLeft"}, lblBottom{"lblBottom"};
    forms::Label lblCWFX;
    // right panel
    forms::PictureBox imgSet, imgImport, picContent;
    forms::ControlArray<forms::Label> lblSub{"lblSub"};
    forms::Label lblBack;
    forms::Image imgTool, imgHori, imgVer;
    forms::VScrollBar VScrollRpt;

    // The analysis panel and the information board, with the refresh timer.
    analysis::AnalysisPanel& Panel() const { return *m_panel; }

    // ---- state ----
    bool m_bFirstActivate = true;
    ado::RecordsetPtr m_rsSub, m_rsLeft;
    bool m_bCaptured = false;
    int16_t m_iListTop = 0;
    double m_dblScreenX = 1, m_dblSizeRoot = 1, m_dblScale = 1;
    double m_dblBottom = 0, m_dblGrid1Height = 0;

    // ---- life cycle ----
    void Form_Load();
    void Form_Activate();
    void Form_Deactivate();
    void Form_KeyDown(int& KeyCode, int& Shift);
    void Form_QueryUnload(int& Cancel, int UnloadMode);
    void Form_Unload(int& Cancel);

    // ---- links and the report list ----
    void FillLeftLinks();
    void InitReportPanel();
    void BuildReportList();
    void UnloadReportLabels();
    void UpdateReportScroll();
    int32_t GetReportScrollOffset();
    void VScrollRpt_Change();
    void lblSub_Click(int Index);
    void lblLeft_Click(int Index);
    void lblRefresh_Click();
    void lblLeft_MouseMove(int Index, int Button, int Shift, float X, float Y);
    void lblBottom_MouseMove(int Index, int Button, int Shift, float X, float Y);
    void OpenReportEntry(const std::string& tag, forms::Label& label);
    static void SetLinkHot(forms::ControlArray<forms::Label>& links, int Index, bool hot);

    // ---- statement links ----
    void ShowStatementLinks();
    void BindStatementLinks();
    void lblBottom_Click(int Index);

    // ---- layout ----
    void Form_Resize();
    void CalcScreenScale();
    void SetInfoGridHeights();
    void ArrangeBanner();
    void ArrangeHeadBar();
    void ArrangeLeftPanel();
    void picLeft_Resize();
    void ArrangeInfoBoard();
    void picFx_Resize();
    void picRight_Resize();
    void picTop_Resize();
    void picTx_Paint(int Index);
    void DrawGridEdges(controls::Spread& grid);

    // ---- painting ----
    void DrawPanelFrame(forms::PictureBox& pic);
    static void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, win32::HDC hDC,
                         win32::COLORREF colour, int32_t style);
    void picBack_Paint();
    void picFx_Paint();
    void picMid_Paint();
    void picRight_Paint();

    // ---- picture buttons and hover ----
    void ResetSearchButton();
    void PictureButton_GotFocus(forms::PictureBox& button);
    void PictureButton_LostFocus(forms::PictureBox& button);
    void PictureButton_MouseDown(forms::PictureBox& button);
    void PictureButton_MouseMove(forms::PictureBox& button, float X, float Y);
    void lblRefresh_MouseMove(int Button, int Shift, float X, float Y);
    void imgXXKB_MouseMove(int Button, int Shift, float X, float Y);
    void lblSub_MouseMove(int Index, int Button, int Shift, float X, float Y);
    void imgSet_Click();

private:
    void Design();
    void DesignBar();
    void DesignLinkRows(forms::ControlArray<forms::Image>& icons, forms::ControlArray<forms::Label>& labels,
                        const char* iconName, const char* labelName, const char* const* captions,
                        size_t count, double top, double labelWidth);
    void WireEvents();
    void InitDecorations();
    // The content, built at the first activation while maximised.
    void BuildContent();
    // Opens the one entry row the link Tag names in rs (nothing when it names none or several).
    void OpenLinkEntry(ado::RecordsetPtr rs, const std::string& tag, forms::Label& label, bool bReportList);
    // Runs the function of the current row of rs through the service object.
    void CallEntryFunction(ado::Recordset& rs, forms::Label& label, bool bReportList);
    // Places row n of the report list below row n - 1 and gives it its caption and Tag.
    void PlaceListRow(int n, const std::string& caption, const std::string& tag);

    std::unique_ptr<analysis::AnalysisPanel> m_panel;
    // The content is being built: an activation meanwhile (the build lets window events run) builds nothing.
    bool m_bBuilding = false;
};

namespace dashboard {

// Link Tag of an entry row: FAppType, FQAVSubID and FQAVIndex joined by "|".
std::string LinkTag(ado::Recordset& rs);
// Exactly three "|"-separated parts.
bool IsLinkTag(std::string_view tag);
// Report entry Tag of a catalogue row: FDetailFuncID, FClassName, FSubFuncID, FClassParam, FFuncName and
// FFuncType joined by ";".
std::string ReportTag(ado::Recordset& rs);

// Installs the maker of dashboards that the main window shows at start-up and after each re-login.
void Register();

}  // namespace dashboard
