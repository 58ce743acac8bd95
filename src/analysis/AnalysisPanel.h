// The dashboard's business-analysis panel, its information board of today's figures and the board's
// automatic refresh: the controls, the state and every routine of the five analyses.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ado/Recordset.h"
#include "analysis/AnalysisHost.h"
#include "controls/Chart.h"
#include "controls/Spread.h"
#include "forms/ControlArray.h"
#include "forms/Controls.h"
#include "forms/Form.h"
#include "suite/zpl/Dictionary.h"

namespace analysis {

// The analyses by their tab index.
inline constexpr int16_t kGrossProfit = 0;
inline constexpr int16_t kReceiptPayment = 1;
inline constexpr int16_t kInventoryStatus = 2;
inline constexpr int16_t kOrderExecution = 3;
inline constexpr int16_t kSlowShortage = 4;

// The thirteen period choices of the time list, in list order.
inline constexpr std::array<const char*, 13> kPeriodChoices = {"昨日", "本日",     "明日",    "上周", "本周",
                                                               "下周", "上月",     "本月",    "下月", "上年",
                                                               "本年", "今天之前", "今天之后"};
// The period the time list starts on ("本日").
inline constexpr int kTodayChoice = 1;

// The per-user setting of the automatic refresh: minutes as typed, "0" when off.
inline constexpr const char* kRefreshApp = "QAV";
inline constexpr const char* kRefreshSection = "QAVMIRD";
inline constexpr const char* kRefreshKey = "REFRESH";

// Minutes as text to whole seconds: the leading number of the text times 60, to the nearest second (halves
// to even). Error 6 when the seconds do not fit a 32-bit number.
int32_t RefreshSeconds(std::string_view minutes);

// A figure for the board's grids: the field's value (0 for Null or empty) cut to two decimals as
// "#,##0.00" shows it.
double BoardFigure(const vb::Variant& value);

class AnalysisPanel {
public:
    // Builds the controls with their design values inside the dashboard's panes: the analysis panel in
    // picFx, the board panels in picMid, the refresh timer in the window.
    AnalysisPanel(forms::Form& form, forms::PictureBox& picMid, forms::PictureBox& picFx, AnalysisHost& host);
    ~AnalysisPanel();
    AnalysisPanel(const AnalysisPanel&) = delete;
    AnalysisPanel& operator=(const AnalysisPanel&) = delete;

    // The panel of the dashboard alive now (the refresh dialog reaches the dashboard's timer through it);
    // null while there is none.
    static AnalysisPanel* Current();

    forms::Form& Form() const { return form_; }
    forms::PictureBox& picMid() const { return picMid_; }
    forms::PictureBox& picFx() const { return picFx_; }

    // ---- controls of the analysis panel (inside picFx) ----
    forms::ControlArray<forms::PictureBox> picWork{"picWork"};  // tabs 0..4
    forms::ControlArray<forms::Label> lblWork{"lblWork"};       // tab captions, each inside its tab
    forms::PictureBox picNopic;                                 // the result area
    controls::Chart MSChart;
    controls::Spread fpSpread;  // order execution
    forms::Label lblNoData;
    forms::Image imgHx;
    forms::Label lblJYFX;
    forms::PictureBox imgSearch;  // the query picture button
    forms::Label lblSJ;
    forms::ComboBox cboSJ;  // period
    forms::Label lblDJ;
    forms::ComboBox cboDJ;  // document kind or currency
    forms::Label lblDX;
    forms::ComboBox cboDX;  // grouping

    // ---- controls of the information board (inside picMid) ----
    forms::ControlArray<forms::PictureBox> picTx{"picTx"};  // board panels 0..2
    forms::ControlArray<forms::Image> img{"img"};           // title bands
    forms::ControlArray<forms::Label> lblTx{"lblTx"};       // titles
    forms::ControlArray<forms::Label> lblXt{"lblXt"};       // unit texts
    forms::ControlArray<controls::Spread> fpGrid{"fpGrid"};
    forms::Image imgEx;  // picture below grid 0

    // ---- the window's refresh timer ----
    forms::Timer tmrRefresh;

    // ---- state ----
    int16_t m_iCurAnalysis = 0;
    bool m_bSwitching = false;
    bool m_bZoomed = false;
    // The fifteen period boundary dates, "YYYY-MM-DD", #1 at index 0.
    std::array<std::string, 15> m_asPeriodDates;
    // Names of the receipts and payments chart's rows.
    std::vector<std::string> m_asChartNames;
    // Automatic refresh: the interval in seconds and the ticks counted since the last refresh.
    int32_t RefreshTime = 0;
    int32_t RefreshTimeIncreament = 0;

    // ---- tabs and conditions ----
    void lblWork_Click(int16_t Index);
    void picWork_Click(int16_t Index);
    void SetAnalysisFilters(int16_t Index);
    void FillPeriodCombo();
    void FillCurrencyCombo();
    void RunAnalysis(int16_t Index);
    void imgSearch_Click();
    void cboSJ_Click();
    void cboDJ_Click();
    void cboDX_Click();
    void MSChart_DblClick();
    void fpSpread_DblClick(int32_t Col, int32_t Row);
    void picNopic_DblClick();

    // ---- periods ----
    void ComputePeriodDates();
    // Boundary date n (1..15).
    const std::string& PeriodDate(int n) const { return m_asPeriodDates.at(static_cast<size_t>(n - 1)); }
    // First and last day of a period choice, from the stored boundary dates; none for an index outside the
    // list (no period chosen).
    std::optional<std::pair<std::string, std::string>> PeriodRange(int index) const;
    std::string GetSystemStartDate();

    // ---- chart ----
    void FillAnalysisChart(const ado::RecordsetPtr& rs, int16_t analysisIndex, int16_t groupIndex);
    void SetChartRowLabels();

    // ---- the analyses ----
    void ShowGrossProfitAnalysis();
    std::shared_ptr<zpl::Dictionary> BuildGrossProfitFilter();
    std::shared_ptr<zpl::Dictionary> BuildReceivableFilter(bool bAnalysis);
    std::shared_ptr<zpl::Dictionary> BuildPayableFilter(bool bAnalysis);
    void ShowReceiptPaymentAnalysis();
    void ShowInventoryStatusAnalysis();
    void ShowSlowShortageAnalysis();
    std::shared_ptr<zpl::Dictionary> BuildSlowShortageFilter();

    // ---- order execution and the information board ----
    void RefreshInfoBoard();
    void RefreshArApBoard();
    void LoadPurchaseOrderExecution(bool bAnalysis);
    void LoadSaleOrderExecution(bool bAnalysis);
    void RefreshStockInOutBoard();

    // ---- automatic refresh ----
    void LoadRefreshSetting();
    void tmrRefresh_Timer();

private:
    void BuildDesign();
    void WireEvents();
    void ToggleZoom();
    // BDate and EDate of the board (today) or of the period chosen in the panel.
    void PutBoardOrPeriodDates(zpl::Dictionary& filter, bool bAnalysis);

    // When the last automatic refresh returned, on the clock in microseconds.
    long long refreshReturned_ = std::numeric_limits<long long>::min() / 2;

    forms::Form& form_;
    forms::PictureBox& picMid_;
    forms::PictureBox& picFx_;
    AnalysisHost& host_;
};

}  // namespace analysis
