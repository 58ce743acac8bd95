// The analysis panel: tab switch, conditions, periods, the books' start date, running and zooming.
#include "analysis/AnalysisPanel.h"

#include "analysis/ReportCalls.h"
#include "forms/Runtime.h"
#include "runtime/Clock.h"
#include "runtime/Conversion.h"
#include "runtime/DateTime.h"
#include "runtime/Format.h"
#include "startup/MMTS.h"
#include "startup/mdlLanguage.h"
#include "startup/modFunction.h"
#include "suite/common/ObjectFactory.h"
#include "win32/Types.h"

namespace analysis {

using vb::DayText;

namespace {

// Tabs that are not selected are painted pale blue; lblWork_Click and SetAnalysisFilters both use
// it, and kWhite marks the selected tab in SetAnalysisFilters.
constexpr uint32_t kPaleBlue = win32::RGB(228, 242, 255);
constexpr uint32_t kWhite = win32::RGB(255, 255, 255);

// Works on the date's serial number, so a negative count goes back. For example, -1 gives
// yesterday.
vb::Date PlusDays(vb::Date d, double days) {
    return vb::Date(d.serial + days);
}

// The first day of the month that lies `months` from d.
vb::Date FirstOfMonth(vb::Date d, int months) {
    // Only the year and month of the shifted date are kept, so the result is always day 1,
    // whatever the day of d.
    const vb::Date moved = vb::DateAdd("m", months, d);
    return vb::DateSerial(vb::Year(moved), vb::Month(moved), 1);
}

// Clears the list, adds the items in order and selects the first. The cbo click handlers start a
// query only while m_bSwitching is clear.
void FillList(forms::ComboBox& list, std::initializer_list<const char*> items) {
    list.Clear();
    for (const char* item : items) list.AddItem(item);
    list.SetListIndex(0);
}

// The window's pointer shows the hourglass while an analysis runs.
class BusyPointer {
public:
    // The default pointer comes back in the destructor, so it returns even when the analysis
    // raises. Copying is deleted so that a pointer cannot be restored twice.
    explicit BusyPointer(forms::Form& form) : form_(form) { form_.SetMousePointer(forms::vbHourglass); }
    ~BusyPointer() { form_.SetMousePointer(forms::vbDefault); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    forms::Form& form_;
};

}  // namespace

void AnalysisPanel::picWork_Click(int16_t Index) {
    lblWork_Click(Index);
}

void AnalysisPanel::lblWork_Click(int16_t Index) {
    // RunAnalysis lets window events run through DoEvents, so the host window is held until this
    // handler returns.
    const auto keep = host_.KeepAlive();
    m_iCurAnalysis = Index;
    // While the flag is set, the refilled condition lists do not start their own query. The flag
    // is cleared on both the success path and the error path.
    m_bSwitching = true;
    try {
        lblWork[Index].SetMousePointer(forms::vbHourglass);
        picWork.ForEach([&](int i, forms::PictureBox& tab) {
            tab.SetBackColor(i == Index ? forms::vbWindowBackground : kPaleBlue);
            tab.Refresh();
            lblWork[i].SetVisible(true);
            lblWork[i].ZOrder(0);
        });
        picFx_.Refresh();
        SetAnalysisFilters(Index);
        RunAnalysis(Index);
        m_bSwitching = false;
        lblWork[Index].SetMousePointer(forms::vbCustom);
    } catch (const vb::Error& e) {
        // Resetting the pointer runs inside a Step, so a failure there still lets the flag clear
        // and the message show.
        vb::Step([&] { lblWork[Index].SetMousePointer(forms::vbCustom); });
        m_bSwitching = false;
        modFunction::ShowMessage(e.Description(), false);
    }
}

void AnalysisPanel::SetAnalysisFilters(int16_t Index) {
    picNopic.SetVisible(true);
    picWork.ForEach(
        [&](int i, forms::PictureBox& tab) { tab.SetBackColor(i == Index ? kWhite : kPaleBlue); });
    if (Index == kOrderExecution) {
        fpSpread.SetVisible(true);
        MSChart.SetVisible(false);
        lblNoData.SetVisible(false);
    } else {
        fpSpread.SetVisible(false);
        lblNoData.SetVisible(true);
    }
    // An index outside 0..4 still sets the result area but leaves the condition lists as they
    // were.
    if (Index < 0 || Index > kSlowShortage) return;

    // Period.
    const bool period = Index == kGrossProfit || Index == kReceiptPayment || Index == kOrderExecution;
    lblSJ.SetVisible(period);
    cboSJ.SetVisible(period);
    if (period) {
        cboSJ.Clear();
        FillPeriodCombo();
    }

    // Document kind, or currency.
    const bool kind = Index == kGrossProfit || Index == kReceiptPayment;
    if (Index == kGrossProfit) lblDJ.SetCaption("单据");
    if (Index == kReceiptPayment) lblDJ.SetCaption("币别");
    lblDJ.SetVisible(kind);
    cboDJ.SetVisible(kind);
    if (Index == kGrossProfit) FillList(cboDJ, {"出库单", "发票"});
    // For receipts and payments this list holds currencies instead of document kinds.
    if (Index == kReceiptPayment) {
        cboDJ.Clear();
        FillCurrencyCombo();
    }

    // Grouping.
    const bool grouping = Index == kGrossProfit || Index == kReceiptPayment || Index == kSlowShortage;
    lblDX.SetVisible(grouping);
    cboDX.SetVisible(grouping);
    if (Index == kGrossProfit) FillList(cboDX, {"物料", "客户", "部门", "业务员"});
    if (Index == kReceiptPayment) FillList(cboDX, {"客户", "供应商"});
    if (Index == kSlowShortage) FillList(cboDX, {"超储", "短缺"});
}

void AnalysisPanel::FillPeriodCombo() {
    cboSJ.Clear();
    for (const char* item : kPeriodChoices) cboSJ.AddItem(item);
    // Starts on "本日", position kTodayChoice in kPeriodChoices.
    cboSJ.SetListIndex(kTodayChoice);
}

void AnalysisPanel::FillCurrencyCombo() {
    // Each Step contains its own failure. A failed query leaves rs null, so the fill raises
    // ObjectNotSet inside its Step, the list stays empty and nothing is selected.
    ado::RecordsetPtr rs;
    vb::Step(
        [&] { rs = host_.GetRsBySQL(" Select FCurrencyID,FName from t_Currency Where FCurrencyID>0 "); });
    vb::Step([&] { cboDJ.Clear(); });
    vb::Step([&] {
        if (!rs) vb::Raise(vb::ErrNum::ObjectNotSet);
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
            cboDJ.AddItem(
                mdlLanguage::LoadText(vb::CStr(modFunction::NzValue(rs->Fields()["FName"].Value()))));
            // Item data keeps each currency's ID next to its translated name.
            cboDJ.SetItemData(cboDJ.NewIndex(), vb::CLng(rs->Fields()["FCurrencyID"].Value()));
        }
    });
    vb::Step([&] {
        if (cboDJ.ListCount() > 0) cboDJ.SetListIndex(0);
    });
    rs.reset();
}

void AnalysisPanel::RunAnalysis(int16_t Index) {
    const auto keep = host_.KeepAlive();
    // Lets the tab and the conditions show before the analysis blocks the window.
    const int16_t selected = m_iCurAnalysis;
    forms::DoEvents();
    // The dashboard went meanwhile (a re-login): nothing is left to show the result in.
    if (!form_.IsLoaded()) return;
    // A click handled just now switched to another tab and ran that tab's analysis; this run's result would
    // land in the other tab's chart or over its grid, so it is dropped.
    if (m_iCurAnalysis != selected) return;
    // An Index outside the five analyses does nothing. Order execution fills the purchase part,
    // then the sale part.
    switch (Index) {
        case kGrossProfit:
            ShowGrossProfitAnalysis();
            break;
        case kReceiptPayment:
            ShowReceiptPaymentAnalysis();
            break;
        case kInventoryStatus:
            ShowInventoryStatusAnalysis();
            break;
        case kOrderExecution:
            LoadPurchaseOrderExecution(true);
            LoadSaleOrderExecution(true);
            break;
        case kSlowShortage:
            ShowSlowShortageAnalysis();
            break;
        default:
            break;
    }
}

void AnalysisPanel::imgSearch_Click() {
    const auto keep = host_.KeepAlive();
    // Releases the capture before the busy pointer goes up. The pointer is restored when busy
    // leaves scope, even if the analysis raises.
    host_.ReleasePictureButtonCapture();
    BusyPointer busy(form_);
    RunAnalysis(m_iCurAnalysis);
}

void AnalysisPanel::cboSJ_Click() {
    // The three condition lists re-run the current analysis on change, except during a tab switch.
    if (!m_bSwitching) imgSearch_Click();
}

void AnalysisPanel::cboDJ_Click() {
    if (!m_bSwitching) imgSearch_Click();
}

void AnalysisPanel::cboDX_Click() {
    if (!m_bSwitching) imgSearch_Click();
}

void AnalysisPanel::MSChart_DblClick() {
    ToggleZoom();
}

void AnalysisPanel::fpSpread_DblClick(int32_t, int32_t) {
    ToggleZoom();
}

void AnalysisPanel::picNopic_DblClick() {
    ToggleZoom();
}

// Both branches end by redoing the row labels, since SetChartRowLabels shortens names longer than
// five characters only while not zoomed. For example, an eight-character name shows its first
// three characters plus "..".
void AnalysisPanel::ToggleZoom() {
    if (m_bZoomed) {
        host_.RestoreAnalysisPanel();
        MSChart.SetToolTipText("双击放大");
        m_bZoomed = false;
    } else {
        // The panel covers the dashboard's whole background pane, in front of the other panes.
        vb::Step([&] {
            // If the move fails, the panel keeps its size, but it is still brought to front and
            // marked as zoomed.
            const forms::Element& back = *picFx_.Container();
            picFx_.Move(0, 0, back.ScaleWidth(), back.ScaleHeight());
        });
        picFx_.ZOrder(0);
        MSChart.SetToolTipText("双击缩小");
        m_bZoomed = true;
    }
    SetChartRowLabels();
}

void AnalysisPanel::ComputePeriodDates() {
    const vb::Date today = vb::Today();
    // Gives Monday as 1 and Sunday as 7. On a Wednesday, w = 3: this Monday is today-2, last week
    // runs from today-9 to today-3, and next week from today+5 to today+11.
    const double w = vb::Weekday(today, vb::vbMonday);
    const int year = vb::Year(today);
    const vb::Date firstOfYear = vb::DateSerial(year, 1, 1);
    // Only its year is used, for January 1 of last year.
    const vb::Date lastYear = vb::DateAdd("yyyy", -1, today);
    m_asPeriodDates = std::array<std::string, 15>{
        DayText(PlusDays(today, -w + 1)),                   // Monday of this week
        DayText(FirstOfMonth(today, 0)),                    // first day of this month
        DayText(firstOfYear),                               // January 1 of this year
        DayText(PlusDays(today, -1)),                       // yesterday
        DayText(PlusDays(today, 1)),                        // tomorrow
        DayText(PlusDays(today, -w - 6)),                   // Monday of last week
        DayText(PlusDays(today, -w)),                       // Sunday of last week
        DayText(PlusDays(today, (7 - w) + 1)),              // Monday of next week
        DayText(PlusDays(today, (7 - w) + 7)),              // Sunday of next week
        DayText(FirstOfMonth(today, -1)),                   // first day of last month
        DayText(PlusDays(FirstOfMonth(today, 0), -1)),      // last day of last month
        DayText(FirstOfMonth(today, 1)),                    // first day of next month
        DayText(PlusDays(FirstOfMonth(today, 2), -1)),      // last day of next month
        DayText(vb::DateSerial(vb::Year(lastYear), 1, 1)),  // January 1 of last year
        DayText(PlusDays(firstOfYear, -1)),                 // December 31 of last year
    };
}

// index is the position in kPeriodChoices, and d(n) is the 1-based PeriodDate, so case 0 ("昨日")
// uses d(4), yesterday. "This week", "this month" and "this year" end today, not at the period's
// end. ComputePeriodDates must have filled the dates first.
std::optional<std::pair<std::string, std::string>> AnalysisPanel::PeriodRange(int index) const {
    const std::string today = DayText(vb::Today());
    const auto d = [this](int n) { return PeriodDate(n); };
    switch (index) {
        case 0:
            return std::pair{d(4), d(4)};
        case 1:
            return std::pair{today, today};
        case 2:
            return std::pair{d(5), d(5)};
        case 3:
            return std::pair{d(6), d(7)};
        case 4:
            return std::pair{d(1), today};
        case 5:
            return std::pair{d(8), d(9)};
        case 6:
            return std::pair{d(10), d(11)};
        case 7:
            return std::pair{d(2), today};
        case 8:
            return std::pair{d(12), d(13)};
        case 9:
            return std::pair{d(14), d(15)};
        case 10:
            return std::pair{d(3), today};
        case 11:
            // "Before today" starts at a fixed early date, and "after today" ends at a fixed late
            // one.
            return std::pair{std::string("1900-06-01"), d(4)};
        case 12:
            return std::pair{d(5), std::string("2099-12-31")};
        default:
            return std::nullopt;
    }
}

std::string AnalysisPanel::GetSystemStartDate() {
    // Errors from creating the profile or connection objects, or from their calls, are not caught
    // here and reach the caller.
    com::Object profile = common::ObjectFactory::Instance()->CreateByProgID("QAVNQSBase.SystemProfile");
    const std::string props = MMTS::GetPropsString();
    const int32_t startPeriod = vb::CLng(profile.call("GetProfile", props, "IC", "StartPeriod"));
    const int32_t startYear = vb::CLng(profile.call("GetProfile", props, "IC", "StartYear"));
    com::Object connection = com::CreateObject("QAVConnection.AppConnection");
    // Both numbers went through CLng, so only digits reach the statement.
    const ado::RecordsetPtr rs = ado::AsRecordset(connection.call(
        "Execute", "select FStartDate,FEndDate from t_PeriodDate where FYear=" + std::to_string(startYear) +
                       "  and FPeriod=" + std::to_string(startPeriod)));
    // Falls back to today when there is no open recordset or no matching period row.
    if (!rs || rs->State() != ado::adStateOpen || rs->Eof())
        return vb::Format(vb::Variant(vb::Today()), "yyyy-mm-dd");
    return vb::Format(rs->Fields()["FStartDate"].Value(), "yyyy-mm-dd");
}

}  // namespace analysis
