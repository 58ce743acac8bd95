// The charted analyses: sales gross profit, receipts and payments, inventory status, slow-moving and short
// materials.
#include "analysis/AnalysisPanel.h"
#include "analysis/ReportCalls.h"
#include "analysis/StockAnalysisSql.h"
#include "com/Registry.h"
#include "runtime/Clock.h"
#include "runtime/Conversion.h"
#include "runtime/DateTime.h"
#include "runtime/Strings.h"
#include "startup/MMTS.h"
#include "startup/mdlLanguage.h"
#include "startup/modFunction.h"

namespace analysis {

using detail::PutEmptyTexts;

namespace {

// Formats today's date as the runtime's day text. The board filters use it for both ends of their
// date range.
std::string Today() {
    return vb::DayText(vb::Today());
}

// What tells the receivables filter from the payables filter.
struct ArApSide {
    // Put as 1 when the filter is for the analysis and as 0 for the board. cashInvoiceKey always
    // gets the opposite value.
    const char* noInvoiceKey;
    const char* cashInvoiceKey;
    // The number-range keys, each put as an empty text so that no range limits the report.
    std::initializer_list<const char*> numberKeys;
    int16_t eLevel;
    // Only when set does the filter carry an empty "DataRightWhere".
    bool dataRightWhere;
    const char* sumName;
};

// Receivables report down to level 2 and carry no DataRightWhere key. Payables stop at level 1 and
// carry an empty one.
const ArApSide kReceivables = {
    "ExportNoInvoice",
    "CashSaleInvoice",
    {"BCustNumber", "ECustNumber", "BDeptNumber", "EDeptNumber", "BEmpNumber", "EEmpNumber"},
    2,
    false,
    "客户"};
const ArApSide kPayables = {
    "InportNoInvoice",
    "CashPurchaseInvoice",
    {"BSupplyNumber", "ESupplyNumber", "BDeptNumber", "EDeptNumber", "BEmpNumber", "EEmpNumber"},
    1,
    true,
    "供应商"};

// The ordering of the component's own query, and the one the chart wants: largest amount first.
constexpr const char* kCustomerOrder = " SELECT * FROM #DATA Order by FSumSort,FCustNumber ";
// Swapped in for kCustomerOrder in the component's query text. The swap only happens if that text
// holds the clause exactly, leading and trailing spaces included.
constexpr const char* kCustomerChartOrder = " SELECT * FROM #DATA Order by FReceiveAmountFor DESC ";
constexpr const char* kSupplierOrder = " SELECT * FROM #DATA Order by FSumSort,FSupplyNumber ";
constexpr const char* kSupplierChartOrder = " SELECT * FROM #DATA Order by FPayAmountFor DESC ";

}  // namespace

// For the board (bAnalysis false), both ends are today. Otherwise the period dates are worked out
// first and the range of the period chosen in cboSJ is used. If PeriodRange gives nothing, no date
// keys are put.
void AnalysisPanel::PutBoardOrPeriodDates(zpl::Dictionary& filter, bool bAnalysis) {
    if (!bAnalysis) {
        filter.Put("BDate", Today());
        filter.Put("EDate", Today());
        return;
    }
    ComputePeriodDates();
    if (const auto range = PeriodRange(cboSJ.ListIndex())) {
        filter.Put("BDate", range->first);
        filter.Put("EDate", range->second);
    }
}

// ---- sales gross profit ----

std::shared_ptr<zpl::Dictionary> AnalysisPanel::BuildGrossProfitFilter() {
    auto filter = zpl::Dictionary::New();
    filter->Put("OK", true);
    ComputePeriodDates();
    const std::string start = GetSystemStartDate();
    // Nothing before the start of the books can be reported: boundary dates before it move up to it.
    const vb::Date startDate = vb::CDate(start);
    // Clamps each boundary to the start of the books. With a start of 2024-01-01, a boundary of
    // 2023-12-01 becomes the start text, and later boundaries stay as they are.
    for (auto& date : m_asPeriodDates)
        if (vb::CDate(date) < startDate) date = start;
    if (const auto range = PeriodRange(cboSJ.ListIndex())) {
        filter->Put("BeginDate", range->first);
        filter->Put("EndDate", range->second);
    }
    // Index 0, or -1 when nothing is chosen, gives groupBy 0. Any other choice gives 1, and
    // OnlyShowSum follows it.
    const int16_t group = static_cast<int16_t>(cboDX.ListIndex());
    const int16_t groupBy = group == 0 || group == -1 ? 0 : 1;
    // Fixed year and period values, put the same whatever period is chosen. The range itself comes
    // from BeginDate and EndDate.
    filter->Put("BYear", vb::Integer(2006));
    filter->Put("BPeriod", vb::Integer(9));
    filter->Put("EYear", vb::Integer(2006));
    filter->Put("EPeriod", vb::Integer(9));
    PutEmptyTexts(*filter, {"BItemNumber", "EItemNumber", "BCustNumber", "ECustNumber"});
    filter->Put("GroupBy", vb::Integer(groupBy));
    filter->Put("OnlyShowSum", vb::Integer(groupBy));
    filter->Put("BLevel", vb::Integer(1));
    filter->Put("ELevel", vb::Integer(1));
    filter->Put("SumMode", vb::Integer(7));
    // FilterOption is 1 when the second entry of cboDJ is chosen and 2 for any other choice,
    // including none.
    filter->Put("FilterOption", vb::Integer(cboDJ.ListIndex() == 1 ? 1 : 2));
    filter->Put("ChkStyle", vb::Integer(4));

    // Customers, departments and salesmen are item classes of the books; materials need no class.
    auto sumField = zpl::Dictionary::New();
    struct ItemClass {
        int16_t id;
        const char* caption;
    };
    static constexpr std::array<ItemClass, 3> kClasses = {{{1, "客户"}, {7, "部门"}, {8, "业务员"}}};
    // Groups 1 to 3 pick kClasses[group - 1], so group 2 gives class 7. Grouping by a class also
    // turns SumMode from 7 to 0. Group 0 or 4 and up keeps SumMode 7 and adds no class to
    // SumField.
    if (group >= 1 && group <= 3) {
        const ItemClass& itemClass = kClasses[static_cast<size_t>(group - 1)];
        sumField->Put("FItemClassID", vb::Integer(itemClass.id));
        sumField->Put("FName", mdlLanguage::LoadText(itemClass.caption));
        filter->Put("SumMode", vb::Integer(0));
    }
    detail::PutSumFieldKeys(*sumField);
    filter->Put("SumField", sumField);
    filter->Put("Orderby", " FProfit DESC ");
    return filter;
}

void AnalysisPanel::ShowGrossProfitAnalysis() {
    // Held for the whole method, the report run and the chart fill included.
    const detail::OneMoment oneMoment;
    try {
        const auto filter = BuildGrossProfitFilter();
        // Rows whose Fsumsort is 101 are filtered out, and the rest are sorted by profit, largest
        // first, before they reach the chart. The recordset is closed afterwards if it is still
        // open.
        if (const auto rs = detail::RunReport("QAVCaculateRpt.Rpt2167", 2167, filter)) {
            rs->Filter("Fsumsort<>101");
            rs->Sort(" FProfit DESC ");
            FillAnalysisChart(rs, m_iCurAnalysis, static_cast<int16_t>(cboDX.ListIndex()));
            if (rs->State() == ado::adStateOpen) rs->Close();
        }
    } catch (const vb::Error& e) {
        modFunction::ShowMessage(e.Description(), false);
    }
}

// ---- receipts and payments ----

namespace {

// The analysis takes its period range and the currency chosen in cboDJ. The board takes today and
// currency "0". The two cases set the no-invoice key and the cash-invoice key to opposite values.
std::shared_ptr<zpl::Dictionary> BuildArApFilter(AnalysisPanel& panel, const ArApSide& side, bool bAnalysis) {
    auto filter = zpl::Dictionary::New();
    filter->Put("OK", true);
    if (bAnalysis) {
        panel.ComputePeriodDates();
        if (const auto range = panel.PeriodRange(panel.cboSJ.ListIndex())) {
            filter->Put("BDate", range->first);
            filter->Put("EDate", range->second);
        }
        // The currency id is the ItemData of the selected cboDJ entry, not its index.
        filter->Put("CurrencyID", vb::Long(panel.cboDJ.ItemData(panel.cboDJ.ListIndex())));
        filter->Put("CurrencyName", panel.cboDJ.Text());
        filter->Put(side.noInvoiceKey, vb::Integer(1));
        filter->Put(side.cashInvoiceKey, vb::Integer(0));
    } else {
        filter->Put("BDate", Today());
        filter->Put("EDate", Today());
        filter->Put("CurrencyID", "0");
        filter->Put("CurrencyName", "综合本位币");
        filter->Put(side.noInvoiceKey, vb::Integer(0));
        filter->Put(side.cashInvoiceKey, vb::Integer(1));
    }
    PutEmptyTexts(*filter, side.numberKeys);
    filter->Put("IncludeNotAudit", vb::Integer(1));
    filter->Put("BalanceNotZero", vb::Integer(0));
    filter->Put("GroupBy", vb::Integer(0));
    filter->Put("BLevel", vb::Integer(1));
    filter->Put("ELevel", vb::Integer(side.eLevel));
    filter->Put("OnlyShowSum", vb::Integer(1));
    filter->Put("IncludeOther", vb::Integer(1));
    if (side.dataRightWhere) filter->Put("DataRightWhere", std::string());
    filter->Put("SumMode", vb::Integer(1));
    filter->Put("SumName", side.sumName);
    filter->Put("bLongNumber", true);
    return filter;
}

}  // namespace

std::shared_ptr<zpl::Dictionary> AnalysisPanel::BuildReceivableFilter(bool bAnalysis) {
    return BuildArApFilter(*this, kReceivables, bAnalysis);
}

std::shared_ptr<zpl::Dictionary> AnalysisPanel::BuildPayableFilter(bool bAnalysis) {
    return BuildArApFilter(*this, kPayables, bAnalysis);
}

void AnalysisPanel::ShowReceiptPaymentAnalysis() {
    const detail::OneMoment oneMoment;
    try {
        // Both states are read before either is tested. The open-after-start refusal is checked
        // before the missing initial data.
        const bool openAfterStart = modFunction::IsArApOpenAfterStart();
        const bool initialized = modFunction::IsArApInitialized();
        if (openAfterStart) {
            modFunction::ShowMessage("应收应付模块必须和业务系统一起启用！", true);
            return;
        }
        if (!initialized) {
            modFunction::ShowMessage("请先到初始化界面完成应收应付系统初始数据录入！", true);
            return;
        }
        const int16_t group = static_cast<int16_t>(cboDX.ListIndex());
        // Only index 0 reports customers. Every other index, -1 included, reports suppliers.
        const bool customers = group == 0;
        // The filter goes to the component by reference inside a Variant, so the call may replace
        // it.
        vb::Variant filter = com::Object(customers ? BuildReceivableFilter(true) : BuildPayableFilter(true));
        com::Object data = com::CreateObject("QAVMYWARAPRpt.Data");
        const ado::RecordsetPtr rs = ado::AsRecordset(data.call(customers ? "GetRpt131Data" : "GetRpt132Data",
                                                                MMTS::GetPropsString(), com::ByRef(filter)));
        std::string sql;
        // Every occurrence of the component's ORDER clause is replaced from position 1, compared
        // case-blind. If there is no recordset, sql stays empty and the method returns. If the
        // clause is absent, the unchanged query is run again.
        if (rs)
            sql = vb::Replace(rs->Source(), customers ? kCustomerOrder : kSupplierOrder,
                              customers ? kCustomerChartOrder : kSupplierChartOrder, 1, -1,
                              vb::CompareMethod::Text);
        if (sql.empty()) return;
        // The query is run again on the main connection so that the chart gets the largest amounts
        // first. Rows whose Fsumsort is 102 are then filtered out.
        const ado::RecordsetPtr ordered = detail::MainConnection().Execute(sql);
        if (ordered && ordered->State() == ado::adStateOpen) {
            ordered->Filter("Fsumsort<>102");
            FillAnalysisChart(ordered, m_iCurAnalysis, group);
        }
    } catch (const vb::Error& e) {
        modFunction::ShowMessage(e.Description(), false);
    }
}

// ---- stock ----

void AnalysisPanel::ShowInventoryStatusAnalysis() {
    const detail::OneMoment oneMoment;
    try {
        // A fixed query with no filter, charted with group 0.
        const ado::RecordsetPtr rs = detail::MainConnection().Execute(kInventoryStatusSql);
        FillAnalysisChart(rs, m_iCurAnalysis, 0);
    } catch (const vb::Error& e) {
        modFunction::ShowMessage(e.Description(), false);
    }
}

std::shared_ptr<zpl::Dictionary> AnalysisPanel::BuildSlowShortageFilter() {
    const int group = cboDX.ListIndex();
    auto filter = zpl::Dictionary::New();
    filter->Put("OK", true);
    PutEmptyTexts(*filter, {"BItemNumber", "EItemNumber", "BStockNumber", "EStockNumber"});
    // AType is the chosen index plus one: index 0 gives 1, and no choice (-1) gives 0.
    filter->Put("AType", vb::Integer(group + 1));
    filter->Put("ShowDisableItem", vb::Integer(0));
    // Index 0 or no choice sorts by FBUUnitDiff descending. Every other index sorts ascending.
    filter->Put("Orderby", group < 1 ? " FBUUnitDiff DESC " : " FBUUnitDiff ASC ");
    PutEmptyTexts(*filter, {"DataRightFrom", "DataRightWhere", "ItemFrom", "ItemWhere"});
    filter->Put("LongNumber", true);
    filter->Put("ShowVirtual", vb::Integer(1));
    return filter;
}

void AnalysisPanel::ShowSlowShortageAnalysis() {
    const detail::OneMoment oneMoment;
    try {
        const auto filter = BuildSlowShortageFilter();
        if (const auto rs = detail::RunReport("QAVStockRpt.Rpt112", 112, filter)) {
            // As with gross profit, rows whose Fsumsort is 101 are left out of the chart.
            rs->Filter("Fsumsort<>101");
            FillAnalysisChart(rs, m_iCurAnalysis, static_cast<int16_t>(cboDX.ListIndex()));
        }
    } catch (const vb::Error& e) {
        modFunction::ShowMessage(e.Description(), false);
    }
}

}  // namespace analysis
