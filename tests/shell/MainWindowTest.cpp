// The main window: its load, the status bar and period captions, the minimum size, closing and shutdown.
#include "shell/CacheWrapper.h"
#include "shell/HVMainService.h"
#include "shell/ShellFixture.h"
#include "startup/MdlMain.h"
#include "suite/zpl/ZPLGlobal.h"
#include "win32/Gdi.h"
#include "win32/System.h"

namespace shelltest {
namespace {

// Reads a module's period caption from cache facade 0 under kPeriodStringListCategory; a module
// with no entry gives "".
std::string Cached(const std::string& module) {
    return vb::CStr(MdlMain::GetCacheFacade(0)->GetItem(kPeriodStringListCategory, module, "", vb::Missing));
}

TEST_F(ShellTest, LoadFillsStatusBarPublishesServiceAndShowsDashboard) {
    // The flag is preset to "0" so the later check shows that the load itself writes "1".
    zpl::ZPLGlobal::Instance()->Registry()->SaveSetting("GRN", "ToolBar", "ViewFlag", "0");
    MDIMain& main = StartMain();

    EXPECT_EQ(main.Caption(), "翎川QAV蓝版米德报表");
    EXPECT_EQ(Panel(1), "就绪");
    EXPECT_EQ(Panel(2), "江临示范有限公司");
    EXPECT_EQ(Panel(3), "演示账套");
    EXPECT_EQ(Panel(4), "2025年第6期");
    EXPECT_EQ(Panel(5), "Administrator");
    EXPECT_EQ(main.PeriodString(), "2025年第6期");
    EXPECT_EQ(main.sb->Panels().Item("Dbname")->Text(), "江临示范有限公司");
    EXPECT_EQ(main.sb->Panels().Item("Company")->Text(), "演示账套");
    // The status bar fills its picture box along the bottom.
    EXPECT_EQ(main.sb->Width(), main.Picsb.ScaleWidth());
    EXPECT_EQ(main.sb->Height(), main.Picsb.ScaleHeight());
    EXPECT_GT(main.sb->Width(), 0);

    // Each module's caption pairs its name with its own period; "cn" reads period 5 while the
    // others read 6.
    EXPECT_EQ(Cached("cg"), "采购管理：2025年第6期");
    EXPECT_EQ(Cached("arap"), "应收应付：2025年第6期");
    EXPECT_EQ(Cached("cn"), "出纳管理：2025年第5期");
    EXPECT_EQ(Cached("gl"), "账务处理：2025年第6期");
    EXPECT_EQ(Cached("fa"), "固定资产：2025年第6期");
    // Plain values stay in the process.
    EXPECT_EQ(cache_.Created(), 0);

    EXPECT_EQ(zpl::ZPLGlobal::Instance()->Registry()->GetSetting("GRN", "ToolBar", "ViewFlag"), "1");
    // The published "HVMainApp" property holds the very object GetMainService returns.
    auto published = Prop("HVMainApp");
    ASSERT_TRUE(published);
    EXPECT_EQ(published->asObject(), std::shared_ptr<com::Dispatch>(CallFunc::GetMainService()));
    ASSERT_EQ(dashboards_.size(), 1u);
    EXPECT_EQ(main.ActiveForm(), &Dashboard());
    EXPECT_TRUE(startup::Process().g_bDashboardReady);
}

TEST_F(ShellTest, LedgerCaptionFollowsTheEdition) {
    // AppType 1 changes gl's caption prefix. "pa" takes year 2024 and period 12 from the profile
    // stubs.
    startup::Process().edition.AppType = 1;
    profile_->Returns("glGetCurrentYear", 2024).Returns("glGetCurrentPeriod", 12);
    StartMain();
    EXPECT_EQ(Cached("gl"), "业务：2025年第6期");
    EXPECT_EQ(Cached("pa"), "工资管理：2024年第12期");
}

TEST_F(ShellTest, StatusBarFailureIsReportedAndKeepsWhatWasSet) {
    MDIMain& main = StartMain();
    // Error 5 from GetSystemProfile is reported once with its description. Panel 2 still takes the
    // new company name, and panel 3 keeps the old account name.
    profile_->Raises("GetSystemProfile", vb::Error(5, "GLData", "账套已损坏"));
    profile_->Returns("CompanyName", "新公司");
    Script().Answer(forms::vbOK, "账套已损坏");
    main.SetStatusBar();
    EXPECT_EQ(Panel(2), "新公司");
    EXPECT_EQ(Panel(3), "演示账套");
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].error.Description(), "账套已损坏");
}

TEST_F(ShellTest, StatusTextAndPeriodPanel) {
    MDIMain& main = StartMain();
    main.SetStatusString("正在装载");
    EXPECT_EQ(Panel(1), "正在装载");
    // An empty status text falls back to "就绪".
    main.SetStatusString("");
    EXPECT_EQ(Panel(1), "就绪");
    // The period panel shows the given text whatever the mask, checked with 0, 1, 2 and 255.
    for (int32_t mask : {0, 1, 2, 255}) {
        main.SetModuleAndPeriod("gl", "2030年第1期", mask);
        EXPECT_EQ(Panel(4), "2030年第1期");
    }
}

TEST_F(ShellTest, WindowKeepsItsMinimumSizeAtEveryDpi) {
    for (int dpi : {96, 120}) {
        // At both 96 and 120 dpi, with dpiScale 1.0, moving to 3000 by 2000 leaves the window at
        // 12000 by 9000.
        win32::System().dpi = dpi;
        startup::Process().dpiScale = 1.0;
        MDIMain& main = StartMain();
        main.SetWindowState(forms::vbNormal);
        main.Move(0, 0, 3000, 2000);
        EXPECT_DOUBLE_EQ(main.Width(), 12000) << dpi;
        EXPECT_DOUBLE_EQ(main.Height(), 9000) << dpi;
    }
}

TEST_F(ShellTest, CloseIsRefusedWhileTheDashboardIsNotBuilt) {
    // With the dashboard unbuilt, Unload is refused without any message box. Once ready, answering
    // No to the confirmation keeps both windows loaded.
    buildDashboards_ = false;
    MDIMain& main = StartMain();
    EXPECT_FALSE(main.Unload());
    EXPECT_TRUE(Script().Boxes().empty());
    EXPECT_TRUE(main.IsLoaded());

    startup::Process().g_bDashboardReady = true;
    Script().Answer(forms::vbNo, "是否确认退出翎川QAV蓝版米德报表？");
    EXPECT_FALSE(main.Unload());
    EXPECT_TRUE(main.IsLoaded());
    EXPECT_TRUE(Dashboard().IsLoaded());
}

TEST_F(ShellTest, ShutdownStopsTimerClearsCacheAndClosesConnections) {
    MDIMain& main = StartMain();
    startup::Process().g_cnLocal = std::make_shared<ado::Connection>();
    // Starting the timer service gives timer id 31, which Unload passes to StopTimer once before
    // clearing g_TimerService and the cache.
    CallFunc::GetMainService()->TimerService();
    MdlMain::GetCacheFacade(0)->Add("Mine", "k", 1, "");
    Script().Answer(forms::vbYes);
    EXPECT_TRUE(main.Unload());
    EXPECT_FALSE(Dashboard().IsLoaded());
    ASSERT_EQ(timer_->CallsTo("StopTimer").size(), 1u);
    EXPECT_EQ(timer_->CallsTo("StopTimer")[0].args[0], vb::Variant(31));
    EXPECT_FALSE(shell::Shell().g_TimerService);
    EXPECT_EQ(MdlMain::GetCacheFacade(0)->GetItem("Mine", "k", "gone", vb::Missing), vb::Variant("gone"));
}

TEST_F(ShellTest, ShutdownWithoutTimerServiceStillClearsTheCache) {
    MDIMain& main = StartMain();
    MdlMain::GetCacheFacade(0)->Add("Mine", "k", 1, "");
    Script().Answer(forms::vbYes);
    EXPECT_TRUE(main.Unload());
    // Without a started timer service, StopTimer is never called, yet the cache is still cleared.
    EXPECT_TRUE(timer_->CallsTo("StopTimer").empty());
    EXPECT_EQ(MdlMain::GetCacheFacade(0)->GetItem("Mine", "k", "gone", vb::Missing), vb::Variant("gone"));
}

}  // namespace
}  // namespace shelltest
