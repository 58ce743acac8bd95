// Routines still to come.
#include "analysis/AnalysisPanel.h"
#include "analysis/frmRefresh.h"

namespace analysis {

// Returns 0 for any text and never raises, so a caller that catches an error from it always takes
// its success path.
int32_t RefreshSeconds(std::string_view) {
    return 0;
}
// Gives 0 for any value, Null included.
double BoardFigure(const vb::Variant&) {
    return 0;
}
// Each routine from here to PutBoardOrPeriodDates changes nothing and returns nothing.
void AnalysisPanel::FillAnalysisChart(const ado::RecordsetPtr&, int16_t, int16_t) {}
void AnalysisPanel::SetChartRowLabels() {}
void AnalysisPanel::ShowGrossProfitAnalysis() {}
// Each filter builder returns a new, empty dictionary, and ignores any flag it is passed.
std::shared_ptr<zpl::Dictionary> AnalysisPanel::BuildGrossProfitFilter() {
    return zpl::Dictionary::New();
}
std::shared_ptr<zpl::Dictionary> AnalysisPanel::BuildReceivableFilter(bool) {
    return zpl::Dictionary::New();
}
std::shared_ptr<zpl::Dictionary> AnalysisPanel::BuildPayableFilter(bool) {
    return zpl::Dictionary::New();
}
void AnalysisPanel::ShowReceiptPaymentAnalysis() {}
void AnalysisPanel::ShowInventoryStatusAnalysis() {}
void AnalysisPanel::ShowSlowShortageAnalysis() {}
std::shared_ptr<zpl::Dictionary> AnalysisPanel::BuildSlowShortageFilter() {
    return zpl::Dictionary::New();
}
void AnalysisPanel::RefreshInfoBoard() {}
void AnalysisPanel::RefreshArApBoard() {}
void AnalysisPanel::LoadPurchaseOrderExecution(bool) {}
void AnalysisPanel::LoadSaleOrderExecution(bool) {}
void AnalysisPanel::RefreshStockInOutBoard() {}
void AnalysisPanel::LoadRefreshSetting() {}
void AnalysisPanel::tmrRefresh_Timer() {}
void AnalysisPanel::PutBoardOrPeriodDates(zpl::Dictionary&, bool) {}

// Stores the dashboard as given and sets no name, caption, controls or events.
frmRefresh::frmRefresh(AnalysisPanel* dashboard) : dashboard_(dashboard) {}
void frmRefresh::Form_Load() {}
void frmRefresh::optRef_Click() {}
void frmRefresh::optNotRef_Click() {}
void frmRefresh::txtValue_KeyPress(int&) {}
void frmRefresh::txtValue_KeyDown(int&, int&) {}
// Accepts every input, so OK never stops at validation.
bool frmRefresh::ValidateInput() {
    return true;
}
void frmRefresh::cmdOK_Click() {}
void frmRefresh::cmdExit_Click() {}
// Returns the stored dashboard unchanged, null included, with no fallback to Current().
AnalysisPanel* frmRefresh::Dashboard() const {
    return dashboard_;
}

}  // namespace analysis
