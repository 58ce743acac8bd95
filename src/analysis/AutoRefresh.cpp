// The board's automatic refresh: the per-user interval and the one-second timer that counts it down.
#include "analysis/AnalysisPanel.h"
#include "forms/App.h"
#include "forms/Controls.h"
#include "runtime/Conversion.h"
#include "runtime/Strings.h"

namespace analysis {

int32_t RefreshSeconds(std::string_view minutes) {
    return vb::CLng(vb::Val(std::string(minutes)) * 60);
}

void AnalysisPanel::LoadRefreshSetting() {
    const std::string setting = forms::GetSetting(kRefreshApp, kRefreshSection, kRefreshKey, "0");
    if (vb::StrComp(setting, "0", vb::CompareMethod::Text) != 0) {
        // An interval beyond what the counter holds was not written by the refresh dialog, which refuses
        // it; such a setting leaves the refresh off rather than stopping the dashboard from loading.
        int32_t seconds = 0;
        try {
            seconds = RefreshSeconds(setting);
        } catch (const vb::Error&) {
            tmrRefresh.SetEnabled(false);
            return;
        }
        tmrRefresh.SetEnabled(true);
        RefreshTime = seconds;
        RefreshTimeIncreament = 0;
    } else {
        tmrRefresh.SetEnabled(false);
    }
}

void AnalysisPanel::tmrRefresh_Timer() {
    // The seconds an automatic refresh took are not counted: the ticks that fell due meanwhile all arrive at
    // once right after it returned, before half an interval has passed, and are dropped.
    const long long sinceRefresh = forms::ClockMicros() - refreshReturned_;
    if (sinceRefresh >= 0 && sinceRefresh < tmrRefresh.Interval() * 500LL) return;
    RefreshTimeIncreament = RefreshTimeIncreament + 1;
    if (RefreshTimeIncreament >= RefreshTime) {
        RefreshInfoBoard();
        RefreshTimeIncreament = 0;
        refreshReturned_ = forms::ClockMicros();
    }
}

}  // namespace analysis
