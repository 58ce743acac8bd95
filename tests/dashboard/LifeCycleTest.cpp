// The dashboard's life cycle in a started console: load, the first build while maximised, activations,
// keys, closing and unload.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>

#include "WindowFixture.h"

namespace {

using Names = std::vector<std::string>;

// An empty subclass that groups these tests under their own name; every helper comes from the
// fixtures.
class LifeCycle : public dashboardtest::DashboardWindow {};

TEST_F(LifeCycle, StartUpBuildsTheDashboardAtItsFirstMaximisedActivation) {
    // Two reports are catalogued but only 202 is chosen, so the list ends with 202 while 201 is
    // reached only through a statement link.
    Catalogue(201, "资产负债表");
    Catalogue(202, "科目余额表");
    Choose({202});
    MDIMain& mainWindow = StartMain();
    dlgDataFlow& dash = Dash();
    EXPECT_TRUE(startup::Process().g_bDashboardReady);
    EXPECT_TRUE(startup::Process().g_bDashboardActive);
    EXPECT_TRUE(dash.picBack.Visible());
    EXPECT_FALSE(dash.m_bFirstActivate);
    EXPECT_EQ(win32::GetWindowText(mainWindow.hWnd()), "翎川QAV蓝版米德报表 - [主界面]");
    // The report table copies every catalogue row, chosen or not, so it holds 2.
    EXPECT_EQ(main->Execute("select * from t_Rpt_Content_Mird")->RecordCount(), 2) << "report table in step";

    Names left;
    dash.lblLeft.ForEach([&](int, forms::Label& l) { left.push_back(l.Caption() + " " + l.Tag()); });
    // Each left link's Tag holds three '|'-separated numbers; the third runs 1 to 6 with the row.
    EXPECT_EQ(left, (Names{"供应商 1|1|1", "客户 1|1|2", "采购价格资料 1|1|3", "销售价格资料 1|1|4",
                           "物料 1|1|5", "会计科目 1|1|6"}));
    // Four function entries come before the one chosen report.
    EXPECT_EQ(ListCaptions(),
              (Names{"采购订单序时簿", "销售订单序时簿", "外购入库单序时簿", "即时库存查询", "科目余额表"}));
    // A report Tag has six ';'-separated fields: 7000 plus the report id (202 gives 7202), the
    // component, the subsystem, the report parameter, the name and a trailing 1.
    EXPECT_EQ(dash.lblSub[4].Tag(), "7202;QAVTestRpt.Report;gl;Rpt=202;科目余额表;1");
    EXPECT_EQ(dash.lblBottom[1].Tag(), "7201;QAVTestRpt.Report;gl;Rpt=201;资产负债表;1");
    // Link 0, the cash-flow link, keeps a '|' triple rather than a report Tag.
    EXPECT_EQ(dash.lblBottom[0].Tag(), "0|3|5");
    EXPECT_TRUE(dash.lblBack.Visible()) << "the first row is highlighted from the start";
    // The highlight sits 80 above the row it marks.
    EXPECT_EQ(dash.lblBack.Top(), dash.lblSub[0].Top() - 80);
}

TEST_F(LifeCycle, ADashboardShownNotMaximisedStaysEmptyUntilAMaximisedActivation) {
    // The factory hands out a dashboard in normal state, so its first activation is not maximised
    // and the build is put off.
    shell::SetDashboardFactory([] {
        auto d = forms::New<dlgDataFlow>();
        d->SetWindowState(forms::vbNormal);
        return d;
    });
    MDIMain& mainWindow = StartMain();
    dlgDataFlow& dash = Dash();
    EXPECT_FALSE(startup::Process().g_bDashboardReady);
    EXPECT_FALSE(dash.picBack.Visible());
    EXPECT_TRUE(dash.m_bFirstActivate);
    // Unload returns false: the main window will not close while the dashboard is still unbuilt.
    EXPECT_FALSE(mainWindow.Unload()) << "the main window refuses to close meanwhile";

    // Showing another MDI child moves activation off the dashboard and clears g_bDashboardActive.
    forms::Form other;
    other.SetMDIChild(true);
    other.Show();
    EXPECT_FALSE(startup::Process().g_bDashboardActive);
    // Maximising and showing again is the first maximised activation, which builds the dashboard.
    dash.SetWindowState(forms::vbMaximized);
    dash.Show();
    EXPECT_TRUE(startup::Process().g_bDashboardReady);
    EXPECT_TRUE(dash.picBack.Visible());
    // The row count is kept to show that the later activation builds no new rows.
    const int rows = dash.lblSub.Count();

    // Later activations only merge the toolbar and set the caption again.
    other.Show();
    mainWindow.SetCaption("x");
    // This activation writes the product title back over the "x" caption.
    dash.Show();
    EXPECT_EQ(dash.lblSub.Count(), rows);
    EXPECT_EQ(mainWindow.Caption(), "翎川QAV蓝版米德报表");
    EXPECT_TRUE(other.Unload());
}

TEST_F(LifeCycle, OnlyTheMainWindowClosesTheDashboardWhichThenClosesItsConnection) {
    MDIMain& mainWindow = StartMain();
    dlgDataFlow& dash = Dash();
    // A control-menu close is posted and then handled; the dashboard stays loaded because only the
    // main window may close it.
    forms::PostClose(dash, forms::vbFormControlMenu);
    forms::DoEvents();
    EXPECT_TRUE(dash.IsLoaded());
    // The connection is taken before unloading so its state can still be read afterwards.
    const ado::ConnectionPtr cn = startup::Process().g_cnMain;
    ASSERT_TRUE(cn);
    // The exit confirmation is answered yes before the main window unloads.
    Script().Answer(forms::vbYes, "是否确认退出");
    EXPECT_TRUE(mainWindow.Unload());
    EXPECT_FALSE(dash.IsLoaded());
    EXPECT_EQ(cn->State(), ado::adStateClosed);
    EXPECT_FALSE(dash.m_rsSub);
    // Only element 0 of the control array is left.
    EXPECT_EQ(dash.lblSub.UBound(), 0) << "the run-time rows are gone";
}

TEST_F(LifeCycle, F10AndAltWithALetterOpenTheMainMenusOtherKeysDoNothing) {
    MDIMain& mainWindow = StartMain();
    dlgDataFlow& dash = Dash();
    struct Case {
        int key, shift;
        bool opensMenu;
    };
    // F10 alone and Alt with a letter open the menu; Ctrl added to Alt, or Shift added to F10,
    // does not.
    const Case cases[] = {{forms::vbKeyF10, 0, true},
                          {'S', forms::vbAltMask, true},
                          {'S', forms::vbAltMask | forms::vbCtrlMask, false},
                          {forms::vbKeyF10, forms::vbShiftMask, false}};
    for (const Case& c : cases) {
        // Each case starts with no menu open.
        mainWindow.Bar->CancelMenu();
        int key = c.key, shift = c.shift;
        // Form_KeyDown takes key and shift by reference, so both have to be variables.
        dash.Form_KeyDown(key, shift);
        EXPECT_EQ(mainWindow.Bar->MenuActive(), c.opensMenu) << c.key << "/" << c.shift;
    }
    mainWindow.Bar->CancelMenu();
    // Shift+F1 is swallowed: the handler sets both key and shift to 0.
    int key = forms::vbKeyF1, shift = forms::vbShiftMask;
    dash.Form_KeyDown(key, shift);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(shift, 0);
}

TEST_F(LifeCycle, AFailingReportTableSyncStopsTheLoadWithItsError) {
    // With the catalogue gone, the report-table sync fails during the load.
    main->Execute("drop table t_Rpt_Content");
    try {
        StartMain();
        ADD_FAILURE() << "the load went through";
    } catch (const vb::Error& e) {
        // The error that reaches the caller names the dropped table.
        EXPECT_NE(e.Description().find("t_Rpt_Content"), std::string::npos) << e.Description();
    }
    EXPECT_FALSE(startup::Process().g_bDashboardReady);
}

TEST_F(LifeCycle, AnAccountDatabaseThatWillNotOpenEndsTheProgramWithItsMessage) {
    // A connection string to a file inside directories that do not exist.
    const std::string missing = adotest::AccountConnection(home_.path() / "no" / "such" / "set.db");
    MMTS::PublishPropsFromString("ConnectString={" + missing + "};UserName=Administrator;", 7, 0, "演示账套",
                                 0);
    // One critical box with this prompt is expected, then forms::EndProgram ends the start.
    Script().Answer(forms::vbOK, "创建QAV数据库连接对象失败!");
    EXPECT_THROW(StartMain(), forms::EndProgram);
    ASSERT_EQ(Script().Boxes().size(), 1u);
    EXPECT_EQ(Script().Boxes()[0].icon, forms::vbCritical);
    EXPECT_EQ(Script().Boxes()[0].title, "翎川提示");
    EXPECT_FALSE(startup::Process().g_bDashboardReady);
}

TEST_F(LifeCycle, AnAccountDatabaseLockedPastTheBusyTimeOutEndsTheProgramWithTheSameMessage) {
    // Another station takes the set to itself just as the dashboard opens it, and keeps it past the
    // connection's wait. (A plain writer would not keep the dashboard out: readers do not wait for writers in
    // the set's write-ahead mode; exclusive locking mode keeps them out.)
    main->Close();  // the dashboard's connection is the first to reach the file
    // A second raw sqlite handle plays the other station.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(accountFile.c_str(), &other), SQLITE_OK);
    shell::SetDashboardFactory([other] {
        // Taking the lock inside the factory times it after the test's own connection is closed
        // and before the dashboard opens the file.
        sqlite3_exec(other, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        return forms::New<dlgDataFlow>();
    });
    Script().Answer(forms::vbOK, "创建QAV数据库连接对象失败!");
    // stderr is captured to check that the underlying "locked" error is written to the terminal.
    testing::internal::CaptureStderr();
    EXPECT_THROW(StartMain(), forms::EndProgram);
    const std::string terminal = testing::internal::GetCapturedStderr();
    // The lock is released and the handle closed before the checks, so a failed check leaves no
    // lock behind.
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(Script().Boxes().size(), 1u);
    EXPECT_NE(terminal.find("locked"), std::string::npos) << terminal;
    EXPECT_FALSE(startup::Process().g_bDashboardReady);
}

class IndustryLogo : public dashboardtest::DashboardWindow {
protected:
    // The fixture's constructor runs before SetUp, so the variable and the ini are in place when
    // the console starts.
    IndustryLogo() {
        std::filesystem::create_directories(system_ / "Common" / "bmp");
        setenv("QAV_SYSTEM_DIR", system_.c_str(), 1);
        std::ofstream ini(system_ / "Common" / "QAVBaseScheme.ini");
        // The ini names industry 5, so the bitmap looked for is main_mird_5.bmp under Common/bmp.
        ini << "[industry]\nindustryID=5\nindustryName=餐饮\n";
    }
    // The variable is cleared so it does not reach later tests.
    ~IndustryLogo() override { unsetenv("QAV_SYSTEM_DIR"); }
    std::filesystem::path system_ = home_.path() / "system";
};

TEST_F(IndustryLogo, AMissingIndustryBitmapKeepsTheDesignLogoWithoutAMessage) {
    StartMain();
    // Without the bitmap the design logo stays and no box appears.
    EXPECT_EQ(Dash().imgLogo.Picture().Source(), "DASH_LOGO");
    EXPECT_TRUE(Script().Boxes().empty());
}

TEST_F(IndustryLogo, TheIndustryBitmapReplacesTheBannerLogo) {
    const auto logo = system_ / "Common" / "bmp" / "main_mird_5.bmp";
    // Any image serves; a resource picture is copied in under the expected name.
    std::filesystem::copy_file(forms::ResourceDir() / "bitmaps" / "DASH_PIC.png", logo);
    StartMain();
    EXPECT_EQ(Dash().imgLogo.Picture().Source(), logo.string());
}

}  // namespace
