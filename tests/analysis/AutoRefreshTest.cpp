// The board's automatic refresh: the stored interval, the one-second count, and the refresh dialog.
#include "AnalysisFixture.h"
#include "analysis/frmRefresh.h"
#include "forms/App.h"
#include "runtime/Clock.h"
#include "win32/Registry.h"

namespace analysistest {
namespace {

using analysis::AnalysisPanel;
using analysis::frmRefresh;

// Each fixture's board runs against fake report components, and the count of created stock report
// components (Refreshes) stands for how many times the board refreshed.
class AutoRefresh : public AnalysisTest {
protected:
    AutoRefresh() {
        // The board's components answer without figures; the stock report counts the board's refreshes.
        data_->Returns("GetRpt131Data", vb::Variant(nullptr)).Returns("GetRpt132Data", vb::Variant(nullptr));
        // All three reports hand back Nothing from rs, so a refresh finds no figures and shows
        // nothing.
        for (auto* report : {&rpt119_, &rpt138_, &rpt171_}) Returns(*report, ado::RecordsetPtr());
    }

    static void Store(const std::string& minutes) {
        forms::SaveSetting(analysis::kRefreshApp, analysis::kRefreshSection, analysis::kRefreshKey, minutes);
    }
    static std::string Stored() {
        return forms::GetSetting(analysis::kRefreshApp, analysis::kRefreshSection, analysis::kRefreshKey,
                                 "<none>");
    }
    int Refreshes() const { return rpt171_.Created(); }
    // Lets the clock run on, tick by tick.
    void Seconds(int n) {
        // Each step moves the fixed clock one second before pumping events, so the panel's 1000 ms
        // timer can fire at most once per step.
        for (int i = 0; i < n; ++i) {
            clock_.Advance(1);
            forms::DoEvents();
        }
    }

    // The clock is fixed, so time moves only through Seconds or a report that advances it itself.
    vb::FixedClock clock_{vb::DateSerial(2026, 3, 20)};
    qavtest::FakeComponent data_{"QAVMYWARAPRpt.Data"};
    qavtest::FakeComponent rpt119_{"QAVPurchaseRpt.Rpt119"};
    qavtest::FakeComponent rpt138_{"QAVSaleRpt.Rpt138"};
    qavtest::FakeComponent rpt171_{"QAVStockRpt.Rpt171"};
};

// The stored text is minutes, turned into seconds: "5" gives 300, "1.5" gives 90, and " 2 " is
// trimmed to 120. "abc" still switches the timer on with 0 seconds. A missing setting, "0" or one
// too large leaves it off.
TEST_F(AutoRefresh, StoredSettingSwitchesTheTimer) {
    struct Case {
        std::optional<std::string> stored;
        bool on;
        int32_t seconds;
    };
    const std::vector<Case> cases = {{std::nullopt, false, 0}, {"0", false, 0},  {"5", true, 300},
                                     {"1.5", true, 90},        {"abc", true, 0}, {" 2 ", true, 120},
                                     {"99999999", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.value_or("<missing>"));
        if (c.stored) Store(*c.stored);
        // Presetting the count to 7 shows that only switching the timer on resets it to 0; off
        // cases leave both fields as they were.
        Panel().RefreshTime = 0;
        Panel().RefreshTimeIncreament = 7;
        Panel().LoadRefreshSetting();
        EXPECT_EQ(Panel().tmrRefresh.Enabled(), c.on);
        EXPECT_EQ(Panel().RefreshTime, c.seconds);
        EXPECT_EQ(Panel().RefreshTimeIncreament, c.on ? 0 : 7);
    }
    // The tick interval stays one second whatever was stored.
    EXPECT_EQ(Panel().tmrRefresh.Interval(), 1000);
}

// Five minutes is 300 ticks: tick 299 gives no refresh and tick 300 gives the first, resetting the
// count to 0. The manual refresh makes 2, and 300 more ticks make 3.
TEST_F(AutoRefresh, BoardRefreshesAtTheEndOfEachInterval) {
    Store("5");
    Panel().LoadRefreshSetting();
    Seconds(299);
    EXPECT_EQ(Refreshes(), 0);
    Seconds(1);
    EXPECT_EQ(Refreshes(), 1);
    EXPECT_EQ(Panel().RefreshTimeIncreament, 0);
    Panel().RefreshInfoBoard();  // the user's refresh does not restart the count
    Seconds(300);
    EXPECT_EQ(Refreshes(), 3);

    // With RefreshTime 0, each tick reaches the limit, so 3 ticks add 3 refreshes (3 to 6).
    Panel().RefreshTime = 0;  // an interval under a second: every tick refreshes
    Seconds(3);
    EXPECT_EQ(Refreshes(), 6);
    EXPECT_TRUE(Boxes().empty());
}

// The report pushes the clock 20 seconds during a refresh. Those seconds must not fire catch-up
// ticks, and the next refresh still needs the full 300 ticks after it.
TEST_F(AutoRefresh, TimeTheRefreshTakesIsNotCounted) {
    Store("5");
    Panel().LoadRefreshSetting();
    rpt171_->Runs("GetReportData", [this](com::Args&) {
        clock_.Advance(20);  // a slow report
        return vb::Variant();
    });
    Seconds(300);
    ASSERT_EQ(Refreshes(), 1);
    forms::DoEvents();  // the seconds of the refresh bring no ticks of their own
    EXPECT_EQ(Panel().RefreshTimeIncreament, 0);
    Seconds(299);
    EXPECT_EQ(Refreshes(), 1);
    Seconds(1);
    EXPECT_EQ(Refreshes(), 2);
}

// "5" selects the on option and shows the value in an enabled box. "0" selects the off option,
// greys the box and disables it.
TEST_F(AutoRefresh, DialogShowsTheStoredSetting) {
    Store("5");
    frmRefresh on;
    on.Load();
    EXPECT_TRUE(on.optRef.Value());
    EXPECT_EQ(on.txtValue.Text(), "5");
    EXPECT_TRUE(on.txtValue.Enabled());
    EXPECT_EQ(on.txtValue.BackColor(), forms::vbWindowBackground);
    EXPECT_EQ(on.Caption(), "自动刷新设置");
    on.Unload();

    Store("0");
    frmRefresh off;
    off.Load();
    EXPECT_TRUE(off.optNotRef.Value());
    EXPECT_FALSE(off.txtValue.Enabled());
    EXPECT_EQ(off.txtValue.BackColor(), forms::vbButtonFace);
    off.Unload();
}

// KeyPress leaves accepted key codes unchanged and sets rejected ones to 0, which cancels the key.
TEST_F(AutoRefresh, IntervalBoxTakesOnlyDigitsPointAndBackspace) {
    frmRefresh dialog;
    for (int key : {48, 57, 46, 8, 190}) {
        int k = key;
        dialog.txtValue_KeyPress(k);
        EXPECT_EQ(k, key);
    }
    for (int key : {45, 43, 65, 32, 47, 58}) {
        int k = key;
        dialog.txtValue_KeyPress(k);
        EXPECT_EQ(k, 0) << key;
    }
}

// Each bad entry raises a critical box with its own message. The dialog stays loaded with the text
// as typed, and the stored "5" is never touched.
TEST_F(AutoRefresh, InvalidIntervalsAreRefusedAndNothingIsStored) {
    Store("5");
    const std::vector<std::pair<std::string, std::string>> cases = {{"   ", "请输入自动刷新时间间隔!"},
                                                                    {"1.2.3", "时间必须为数值!"},
                                                                    {"0", "时间必须大于零!"},
                                                                    {".5", "时间不能以.开头!"},
                                                                    {"99999999", "自动刷新时间间隔过大!"}};
    for (const auto& [typed, message] : cases) {
        SCOPED_TRACE(typed);
        frmRefresh dialog;
        dialog.Load();
        dialog.txtValue.SetText(typed);
        // The scripted answer names the expected message, so each case checks the exact text
        // shown.
        forms::Script().Answer(forms::vbOK, message);
        dialog.cmdOK_Click();
        EXPECT_TRUE(dialog.IsLoaded());
        EXPECT_EQ(dialog.txtValue.Text(), typed);
        EXPECT_EQ(Boxes().back().icon, forms::vbCritical);
        EXPECT_EQ(Boxes().back().title, "翎川提示");
        dialog.Unload();
    }
    EXPECT_EQ(Stored(), "5");
}

// OK trims " 0.001 " before storing it. 0.001 minutes is 0.06 seconds, which becomes RefreshTime
// 0, and the timer turns on with its count reset.
TEST_F(AutoRefresh, OkStoresTheChoiceAndSetsTheDashboardsTimer) {
    Panel().RefreshTimeIncreament = 42;
    // The dialog built without a panel finds the live dashboard's panel itself; the second one is
    // given it explicitly.
    frmRefresh dialog;  // reaches the dashboard that is alive
    forms::Script().OnModal("frmRefresh", [](forms::Form& f) {
        auto& d = static_cast<frmRefresh&>(f);
        d.optRef.Click();
        d.txtValue.SetText(" 0.001 ");
        d.cmdOK.Click();
    });
    dialog.Show(forms::vbModal);
    EXPECT_FALSE(dialog.IsLoaded());
    EXPECT_EQ(Stored(), "0.001");
    EXPECT_TRUE(Panel().tmrRefresh.Enabled());
    EXPECT_EQ(Panel().RefreshTime, 0);
    EXPECT_EQ(Panel().RefreshTimeIncreament, 0);

    Panel().RefreshTimeIncreament = 5;
    frmRefresh off(&Panel());
    off.Load();
    off.optNotRef.Click();
    off.cmdOK_Click();
    EXPECT_EQ(Stored(), "0");
    EXPECT_FALSE(Panel().tmrRefresh.Enabled());
    // Switching off stores "0" and stops the timer but leaves the count as it was.
    EXPECT_EQ(Panel().RefreshTimeIncreament, 5);
}

// Exit unloads the dialog without storing anything, so the timer keeps running with its 300
// seconds.
TEST_F(AutoRefresh, CancelChangesNothing) {
    Store("5");
    Panel().LoadRefreshSetting();
    frmRefresh dialog;
    dialog.Load();
    dialog.optNotRef.Click();
    dialog.cmdExit_Click();
    EXPECT_FALSE(dialog.IsLoaded());
    EXPECT_EQ(Stored(), "5");
    EXPECT_TRUE(Panel().tmrRefresh.Enabled());
    EXPECT_EQ(Panel().RefreshTime, 300);
}

TEST_F(AutoRefresh, SettingThatCannotBeStoredIsReportedAndTheDialogStays) {
    Store("5");
    Panel().LoadRefreshSetting();
    frmRefresh dialog;
    dialog.Load();
    dialog.txtValue.SetText("10");
    // A read-only registry makes the save fail. Read-only is lifted again before the checks, so
    // Stored can read the setting.
    win32::ProcessRegistry().SetReadOnly(true);
    forms::Script().Answer(forms::vbOK);
    dialog.cmdOK_Click();
    win32::ProcessRegistry().SetReadOnly(false);
    EXPECT_TRUE(dialog.IsLoaded());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].icon, forms::vbCritical);
    EXPECT_EQ(Stored(), "5");
    EXPECT_EQ(Panel().RefreshTime, 300);
    dialog.Unload();
}

}  // namespace
}  // namespace analysistest
