// The information board of today's figures and the order-execution analysis that shares its reports.
#include <array>

#include "analysis/AnalysisPanel.h"
#include "analysis/ReportCalls.h"
#include "com/Registry.h"
#include "runtime/Conversion.h"
#include "runtime/Format.h"
#include "startup/MMTS.h"
#include "startup/modFunction.h"

namespace analysis {

using detail::PutEmptyTexts;

// A Null becomes 0. The value is then formatted with two decimals and grouping, and converted
// back, so a figure is rounded to two places. For example, 1234.567 gives "1,234.57" and then
// 1234.57.
double BoardFigure(const vb::Variant& value) {
    return vb::CDbl(vb::Format(modFunction::NzValue(value, 0.0), "#,##0.00"));
}

namespace {

// The figures of the total row (the first record the filter lets through), 0 each without one.
template <size_t N>
std::array<double, N> TotalRow(const ado::RecordsetPtr& rs, const char* filter,
                               const std::array<const char*, N>& fields) {
    // Zero-filled, so every early return yields zeros.
    std::array<double, N> figures{};
    if (!rs) return figures;
    // The filter is set on the recordset itself. Only the first record it lets through is read.
    rs->Filter(filter);
    if (rs->Eof()) return figures;
    for (size_t i = 0; i < N; ++i) figures[i] = BoardFigure(rs->Fields()[fields[i]].Value());
    return figures;
}

// The order here is the order of the three cells: fpSpread columns 1 to 3, or fpGrid(1) rows
// boardRow to boardRow + 2.
constexpr std::array<const char*, 3> kOrderFields = {"FOrderQty", "FCommitQty", "FUnCommitQty"};

// One order-execution report: its component, number, the keys after the dates, and where its three figures
// go.
struct OrderReport {
    const char* progId;
    int16_t number;
    // Called after the dates, so these keys follow them in the dictionary.
    void (*keys)(zpl::Dictionary&);
    int32_t analysisRow;  // of fpSpread, columns 1 to 3
    int32_t boardRow;     // first of three rows of fpGrid(1), column 2
};

void PurchaseOrderKeys(zpl::Dictionary& f) {
    f.Put("OK", true);
    f.Put("Mode", vb::Integer(0));
    f.Put("ItemClassNumber", std::string());
    f.Put("ItemClassID", vb::Integer(0));
    PutEmptyTexts(f, {"BEmp", "EEmp", "BItemNumber", "EItemNumber", "BBillNo", "EBillNo", "BDept", "EDept",
                      "BSupplyNumber", "ESupplyNumber", "BBranchNumber", "EBranchNumber"});
    f.Put("GroupBy", vb::Integer(0));
    f.Put("OnlyShowSum", vb::Integer(0));
    f.Put("BLevel", vb::Integer(1));
    f.Put("ELevel", vb::Integer(2));
    f.Put("SumMode", vb::Integer(1));
    // A fresh nested dictionary for each call, so no two reports share one sum field.
    f.Put("SumField", detail::NewSumField());
    f.Put("CheckState", vb::Integer(2));
    f.Put("CheckClose", vb::Integer(2));
    f.Put("OrderType", vb::Integer(-1));
    f.Put("OrderTypeName", "全部");
    f.Put("bLongNumber", true);
    PutEmptyTexts(f, {"DataRightFrom", "DataRightWhere"});
}

void SaleOrderKeys(zpl::Dictionary& f) {
    f.Put("OK", true);
    PutEmptyTexts(f, {"BItemNumber", "EItemNumber", "BCustNumber", "ECustNumber", "BCompanyNumber",
                      "ECompanyNumber", "BDept", "EDept", "BEmp", "EEmp", "BBillNo", "EBillNo"});
    f.Put("GroupBy", vb::Integer(0));
    f.Put("OnlyShowSum", vb::Integer(0));
    f.Put("BLevel", vb::Integer(1));
    f.Put("ELevel", vb::Integer(2));
    f.Put("SumMode", vb::Integer(1));
    f.Put("SumName", "物料类别");
    f.Put("SaleType", vb::Integer(1));
    f.Put("SaleTypeName", "全部");
    f.Put("OrderType", vb::Integer(20302));
    f.Put("OrderTypeName", "购销");
    f.Put("SumField", detail::NewSumField());
    f.Put("CheckState", vb::Integer(2));
    f.Put("CloseState", vb::Integer(0));
}

// Purchases go to fpSpread row 3 and fpGrid(1) rows 2–4, which match the design captions 签订, 入库
// and 未入库.
constexpr OrderReport kPurchaseOrders = {"QAVPurchaseRpt.Rpt119", 119, PurchaseOrderKeys, 3, 2};
// Sales go to fpSpread row 6 and fpGrid(1) rows 7–9.
constexpr OrderReport kSaleOrders = {"QAVSaleRpt.Rpt138", 138, SaleOrderKeys, 6, 7};

}  // namespace

void AnalysisPanel::RefreshInfoBoard() {
    // Covers all four parts. Each order-execution load creates its own OneMoment while this one is
    // alive.
    const detail::OneMoment oneMoment;
    // Each part catches its own errors, so a failing report leaves the parts after it to run.
    RefreshArApBoard();
    LoadPurchaseOrderExecution(false);
    LoadSaleOrderExecution(false);
    RefreshStockInOutBoard();
}

void AnalysisPanel::RefreshArApBoard() {
    try {
        const std::string props = MMTS::GetPropsString();
        std::array<double, 2> receivables{}, payables{};
        {
            // Wrapped as an object in a Variant so it can be passed by reference to the call.
            vb::Variant filter = com::Object(BuildReceivableFilter(false));
            // A separate component for each report; it goes at the end of its block.
            com::Object data = com::CreateObject("QAVMYWARAPRpt.Data");
            // These two reports mark their total row with Fsumsort=102, the others with 101.
            receivables = TotalRow(ado::AsRecordset(data.call("GetRpt131Data", props, com::ByRef(filter))),
                                   "Fsumsort=102", std::array{"FReceiveAmount", "FRemainAmount"});
        }
        {
            vb::Variant filter = com::Object(BuildPayableFilter(false));
            com::Object data = com::CreateObject("QAVMYWARAPRpt.Data");
            payables = TotalRow(ado::AsRecordset(data.call("GetRpt132Data", props, com::ByRef(filter))),
                                "Fsumsort=102", std::array{"FPayAmount", "FRemainAmount"});
        }
        auto& grid = fpGrid[0];
        // Written only after both reports have returned, so an error in either leaves all four
        // cells as they were.
        grid.SetText(2, 1, receivables[0]);
        grid.SetText(2, 2, receivables[1]);
        grid.SetText(2, 4, payables[0]);
        grid.SetText(2, 5, payables[1]);
    } catch (const vb::Error& e) {
        modFunction::ShowMessage(e.Description(), false);
    }
}

namespace {

// The dates go in first, then the report's own keys. bAnalysis picks the target: the analysis
// grid's row, or the board grid's three rows in column 2.
void LoadOrderExecution(AnalysisPanel& panel, const OrderReport& report, bool bAnalysis,
                        void (AnalysisPanel::*putDates)(zpl::Dictionary&, bool)) {
    const detail::OneMoment oneMoment;
    try {
        auto filter = zpl::Dictionary::New();
        (panel.*putDates)(*filter, bAnalysis);
        report.keys(*filter);
        const auto figures =
            TotalRow(detail::RunReport(report.progId, report.number, filter), "Fsumsort=101", kOrderFields);
        for (int32_t i = 0; i < 3; ++i) {
            // For example, for sales with bAnalysis set, the three figures go to fpSpread (1, 6),
            // (2, 6) and (3, 6). Without it they go to fpGrid(1) (2, 7), (2, 8) and (2, 9).
            if (bAnalysis)
                panel.fpSpread.SetText(i + 1, report.analysisRow, figures[static_cast<size_t>(i)]);
            else
                panel.fpGrid[1].SetText(2, report.boardRow + i, figures[static_cast<size_t>(i)]);
        }
    } catch (const vb::Error& e) {
        modFunction::ShowMessage(e.Description(), false);
    }
}

}  // namespace

void AnalysisPanel::LoadPurchaseOrderExecution(bool bAnalysis) {
    LoadOrderExecution(*this, kPurchaseOrders, bAnalysis, &AnalysisPanel::PutBoardOrPeriodDates);
}

void AnalysisPanel::LoadSaleOrderExecution(bool bAnalysis) {
    LoadOrderExecution(*this, kSaleOrders, bAnalysis, &AnalysisPanel::PutBoardOrPeriodDates);
}

void AnalysisPanel::RefreshStockInOutBoard() {
    try {
        auto filter = zpl::Dictionary::New();
        filter->Put("OK", true);
        PutBoardOrPeriodDates(*filter, false);
        PutEmptyTexts(*filter, {"BItemNumber", "EItemNumber", "BBatchNo", "EBatchNo", "BStockNumber",
                                "EStockNumber", "BSPNumber", "ESPNumber"});
        filter->Put("SortByLevelNumber", vb::Integer(0));
        filter->Put("ShowAdjustBill", vb::Integer(0));
        filter->Put("GroupBy", vb::Integer(0));
        filter->Put("OnlyShowSum", vb::Integer(0));
        filter->Put("BLevel", vb::Integer(1));
        filter->Put("ELevel", vb::Integer(2));
        filter->Put("SumMode", vb::Integer(1));
        filter->Put("Hide", vb::Integer(0));
        filter->Put("ShowVirtual", vb::Integer(1));
        filter->Put("SumField", detail::NewSumField());
        filter->Put("CheckState", vb::Integer(2));
        filter->Put("ShowHappened", vb::Integer(0));
        static constexpr std::array<const char*, 8> kFields = {
            "FCurDayInQtyBuy",   "FCurDayInAmountBuy",   "FCurDayInQtySum",  "FCurDayInAmountSum",
            "FCurDayOutQtySale", "FCurDayOutAmountSale", "FCurDayOutQtySum", "FCurDayOutAmountSum"};
        // Row 5 is skipped: it is the blank separator between the in and out blocks.
        static constexpr std::array<int32_t, 8> kRows = {1, 2, 3, 4, 6, 7, 8, 9};
        const auto figures =
            TotalRow(detail::RunReport("QAVStockRpt.Rpt171", 171, filter), "Fsumsort=101", kFields);
        // Column 3 holds the figures; columns 1 and 2 hold the captions.
        for (size_t i = 0; i < kRows.size(); ++i) fpGrid[2].SetText(3, kRows[i], figures[i]);
    } catch (const vb::Error& e) {
        modFunction::ShowMessage(e.Description(), false);
    }
}

}  // namespace analysis
