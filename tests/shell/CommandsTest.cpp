// The main window's commands: dispatch by tool name, relay to the active child, toolbar merging, the window
// list, the caption mode of the children's toolbars, help, import, re-login and favourites.
#include <fstream>

#include "forms/App.h"
#include "shell/HVMainService.h"
#include "shell/ShellFixture.h"
#include "startup/MdlMain.h"
#include "suite/zpl/ZPLGlobal.h"

namespace shelltest {
namespace {

class CommandsTest : public ShellTest {
protected:
    // Every shown Test.Control gets a fresh toolbar. Show puts it into the form object passed as
    // its first argument under "ToolBar" and answers true. ToolBarClick on the sink records the
    // clicked tool's name, so relayed_ lists exactly the clicks that reached a child.
    CommandsTest() {
        control_->Returns("NotifyMessage", vb::Variant()).Runs("Show", [this](com::Args& a) {
            com::Object(a[0]).putRef("ToolBar", vb::Variant(std::shared_ptr<com::Dispatch>(NextToolbar())));
            return vb::Variant(true);
        });
        sink_->Runs("ToolBarClick", [this](com::Args& a) {
            relayed_.push_back(com::Object(a[0]).get("Name").asString());
            return vb::Variant();
        });
    }
    // Each hosted control brings a menu bar, a popup, a view menu and a toolbar of its own.
    std::shared_ptr<controls::ActiveBar> NextToolbar() {
        // The suffix is the count of toolbars made so far, so the first child's tools end in "0"
        // and the second's in "1"; the tests tell whose tools were merged by these suffixes.
        const std::string n = std::to_string(toolbars_.size());
        auto tb = com::New<controls::ActiveBar>();
        // A menu bar with a lead-caption tool and a tool whose SubBand names the popup band
        // "mnuEdit" plus the suffix, which is built further down.
        auto menu = tb->Bands().Add("Menu" + n);
        menu->Type = controls::BandMenuBar;
        auto lead = menu->Tools().Add(5000, "mnuLead" + n);
        lead->Style = controls::ToolStyleLeadCaption;
        menu->Tools().Add(5001, "mnuEdit" + n)->SubBand = "mnuEdit" + n;
        // This popup shares its name "mnuSystem" with a main-window band, so its Export tool has a
        // band to land in; "mnuView" has no such band in the main window.
        auto system = tb->Bands().Add("mnuSystem");
        system->Type = controls::BandPopup;
        system->Tools().Add(5002, "Export" + n);
        auto edit = tb->Bands().Add("mnuEdit" + n);
        edit->Type = controls::BandPopup;
        edit->Tools().Add(5003, "Copy" + n);
        auto view = tb->Bands().Add("mnuView");
        view->Type = controls::BandPopup;
        view->Tools().Add(956, "ShowCaption");
        // A plain band rather than a menu or popup; the merge test expects it never to reach the
        // main bar, and the caption-mode test reads the size of its first tool.
        auto tool = tb->Bands().Add("bndTool");
        tool->Tools().Add(5004, "tbNew" + n);
        // The toolbar is kept so tests can index the toolbars in the order the children were
        // shown.
        toolbars_.push_back(tb);
        return tb;
    }
    // The title is passed both as the form id and as the last argument, with bGlobal false, so
    // each call opens a new window. If the active form is a frmSub, its ThisForm is pointed at the
    // sink so tool clicks get recorded; otherwise this returns null and no sink is set.
    frmSub* Open(const std::string& title) {
        CallFunc::GetMainService()->ShowForm("ic", "Test.Control", title, false, title);
        auto* w = dynamic_cast<frmSub*>(MDIMain::Current()->ActiveForm());
        if (w) com::Object(w->ThisForm).putRef("EventSink", sink_.object());
        return w;
    }
    // Returns the names in band order, so whole menus can be compared with one vector.
    static std::vector<std::string> Names(const controls::Band& band) {
        std::vector<std::string> names;
        for (const auto& t : band.Tools()) names.push_back(t->Name);
        return names;
    }
    // Builds a free-standing tool with only name, ID and TagNumber set; Bar_Click gets it directly
    // without the tool being in any band.
    static std::shared_ptr<controls::Tool> ToolNamed(const std::string& name, int32_t id = 0,
                                                     int32_t tag = 0) {
        auto t = std::make_shared<controls::Tool>();
        t->Name = name;
        t->ID = id;
        t->TagNumber = tag;
        return t;
    }

    qavtest::FakeComponent control_{"Test.Control"};
    qavtest::FakeComponent sink_{"Test.Sink"};
    std::vector<std::shared_ptr<controls::ActiveBar>> toolbars_;
    std::vector<std::string> relayed_;
};

TEST_F(CommandsTest, ForeignToolsReachOnlyASubApplicationWindow) {
    MDIMain& main = StartMain();
    // With only the dashboard open there is no sub-application window, so nothing is relayed.
    main.Bar_Click(ToolNamed("tbNew0", 5004));
    EXPECT_TRUE(relayed_.empty());
    Open("物料");
    main.Bar_Click(ToolNamed("tbNew0", 5004));
    // The main window handles this tool itself and does not relay it, so only "tbNew0" and "Copy0"
    // are recorded.
    main.Bar_Click(ToolNamed("Accumulation", 947));
    // A tool whose ID the main window knows under another name is no own tool.
    main.Bar_Click(ToolNamed("Copy0", 907));
    EXPECT_EQ(relayed_, (std::vector<std::string>{"tbNew0", "Copy0"}));
    // With the dashboard in front again the same click is not relayed, and the count stays at two.
    forms::TheRuntime().Activate(Dashboard());
    main.Bar_Click(ToolNamed("tbNew0", 5004));
    EXPECT_EQ(relayed_.size(), 2u);
}

TEST_F(CommandsTest, MergingReplacesOneChildsBandsAndToolsWithTheNext) {
    MDIMain& main = StartMain();
    auto& bands = main.Bar->Bands();
    // The design-time menu is recorded before any child merges; it is compared again once no child
    // is active.
    const auto designMenu = Names(*bands.Item("Menu"));
    // The dashboard's own menu band merges into "系统(&S)".
    EXPECT_TRUE(bands.Item("mnuSystem")->Tools().Find("Import"));

    Open("物料");
    // Leading tools go in front, the others after the main window's own; popups arrive whole; toolbars never.
    EXPECT_EQ(Names(*bands.Item("Menu")), (std::vector<std::string>{"mnuLead0", "mnuSystem", "mnuConfigs",
                                                                    "mnuWindow", "mnuHelp", "mnuEdit0"}));
    EXPECT_EQ(bands.Item("Menu")->Tools().Item("mnuEdit0")->Style, controls::ToolStyleStandard);
    // The child's Export0 is appended at the end of the main window's mnuSystem, and the
    // dashboard's Import leaves it.
    EXPECT_EQ(Names(*bands.Item("mnuSystem")).back(), "Export0");
    EXPECT_FALSE(bands.Item("mnuSystem")->Tools().Find("Import"));
    EXPECT_TRUE(bands.Find("mnuEdit0"));
    EXPECT_FALSE(bands.Find("bndTool"));

    // A tool a component put into a main band after the load goes with the next merge.
    bands.Item("mnuHelp")->Tools().Add(7777, "Stray");
    // The second child's merge removes everything the first brought in, along with the stray tool.
    // The menu then holds child 1's lead and edit tools in the same places.
    Open("科目");
    EXPECT_FALSE(bands.Find("mnuEdit0"));
    EXPECT_FALSE(bands.Item("mnuHelp")->Tools().Find("Stray"));
    EXPECT_EQ(Names(*bands.Item("Menu")), (std::vector<std::string>{"mnuLead1", "mnuSystem", "mnuConfigs",
                                                                    "mnuWindow", "mnuHelp", "mnuEdit1"}));
    // substr(0, 9) takes nine bytes, which in UTF-8 are exactly the three characters compared.
    EXPECT_EQ(toolbars_[1]->LocaleString.substr(0, 9), "自定义");

    // With no active form, the menu returns to its design state, the child's view popup goes, and
    // panel 1 and the caption are reset.
    main.NotifyActiveForm(nullptr);
    EXPECT_EQ(Names(*bands.Item("Menu")), designMenu);
    EXPECT_FALSE(bands.Find("mnuView"));
    EXPECT_EQ(Panel(1), "就绪");
    EXPECT_EQ(main.Caption(), "翎川QAV蓝版米德报表");
}

TEST_F(CommandsTest, WindowListNamesEveryChildAndArrangeTiles) {
    MDIMain& main = StartMain();
    Open("物料");
    Open("科目");
    main.Bar->OpenPopup("mnuWindow");
    auto& window = *main.Bar->Bands().Item("mnuWindow");
    // Three children (the dashboard and two windows) give three entries after the four fixed
    // tools: 4 + 3 = 7.
    ASSERT_EQ(window.Tools().Count(), 7);
    EXPECT_EQ(window.Tools().Item(3)->Name, "Arrange");
    std::vector<int32_t> ids;
    // Indices 4 to 6 are the child entries, numbered from 400 in the children's order. The
    // dashboard comes first and starts a group, and the last window opened is the checked one.
    for (int i = 4; i < 7; ++i) ids.push_back(window.Tools().Item(i)->ID);
    EXPECT_EQ(ids, (std::vector<int32_t>{400, 401, 402}));
    EXPECT_TRUE(window.Tools().Item(4)->BeginGroup);
    EXPECT_FALSE(window.Tools().Item(5)->BeginGroup);
    EXPECT_EQ(window.Tools().Item(4)->Caption, "主界面");
    EXPECT_TRUE(window.Tools().Item(6)->Checked);
    EXPECT_FALSE(window.Tools().Item(5)->Checked);

    // Choosing the first sub-application window from the list brings it to the front.
    main.Bar->ClickTool(window.Tools().Item(5));
    EXPECT_EQ(main.ActiveForm()->Caption(), "物料");

    // Arrange with TagNumber 1 leaves every child in normal state, and the first two share one
    // Left.
    main.Bar_Click(ToolNamed("Arrange", 910, 1));
    for (forms::Form* child : main.Children()) EXPECT_EQ(child->WindowState(), forms::vbNormal);
    EXPECT_DOUBLE_EQ(main.Children()[0]->Left(), main.Children()[1]->Left());
}

TEST_F(CommandsTest, CaptionModeOfTheChildToolbar) {
    MDIMain& main = StartMain();
    Open("物料");
    // toolbars_[0] belongs to the first child, "物料".
    auto& tb = *toolbars_[0];
    auto& buttons = *tb.Bands().Item("bndTool");
    // The merge of a child with a view menu applies the stored mode (captions shown at every start).
    EXPECT_EQ(buttons.Tools().Item(0)->DisplaySize, controls::ToolSizePictureAndCaption);
    // The band's tool-sizes flag bit is set along with the per-tool size.
    EXPECT_EQ(buttons.Flags & controls::BandFlagToolSizes, controls::BandFlagToolSizes);

    auto toggle = main.Bar->Bands().Item("mnuView")->Tools().Item("ShowCaption");
    // Starting from checked, the click flips it off, stores "0" under GRN/ToolBar/ViewFlag and
    // shows the active child's buttons as picture only.
    toggle->Checked = true;
    main.Bar_Click(toggle);
    EXPECT_FALSE(toggle->Checked);
    EXPECT_EQ(zpl::ZPLGlobal::Instance()->Registry()->GetSetting("GRN", "ToolBar", "ViewFlag"), "0");
    EXPECT_EQ(buttons.Tools().Item(0)->DisplaySize, controls::ToolSizePicture);
    EXPECT_EQ(buttons.Tools().Item(0)->Style, controls::ToolStyleStandard);

    Open("科目");
    // A child opened after the change takes the stored "0" and shows picture only.
    EXPECT_EQ(toolbars_[1]->Bands().Item("bndTool")->Tools().Item(0)->DisplaySize, controls::ToolSizePicture);

    // With the dashboard in front the toggle only changes the tool.
    forms::TheRuntime().Activate(Dashboard());
    // This tool is not in any band. The click flips its Checked from false to true, but the stored
    // flag stays "0".
    auto loose = ToolNamed("ShowCaption", 956);
    main.Bar_Click(loose);
    EXPECT_TRUE(loose->Checked);
    EXPECT_EQ(zpl::ZPLGlobal::Instance()->Registry()->GetSetting("GRN", "ToolBar", "ViewFlag"), "0");
}

TEST_F(CommandsTest, ImportsReportSettingsAndHelp) {
    MDIMain& main = StartMain();
    qavtest::FakeComponent import("QavBXReportInOrOut.clsMain");
    import->Returns("Import", vb::Variant());
    // The Import tool creates the report import component, sets its Version to 1, calls Import
    // once with the props string and leaves the dashboard's import count at zero.
    main.Bar_Click(ToolNamed("Import", 980));
    EXPECT_EQ(import->ValueOf("Version"), vb::Variant(1));
    ASSERT_EQ(import->CallsTo("Import").size(), 1u);
    EXPECT_EQ(import->CallsTo("Import")[0].args[0], vb::Variant(startuptest::kPropsString));
    EXPECT_EQ(Dashboard().imports, 0);

    // These two tools go to the dashboard, which counts one import and one report-settings call.
    main.Bar_Click(ToolNamed("mnuDataTransfer", 951));
    main.Bar_Click(ToolNamed("KillTaskByUserID", 950));
    EXPECT_EQ(Dashboard().imports, 1);
    EXPECT_EQ(Dashboard().reportSettings, 1);

    // A missing help file does nothing; a present one is opened.
    std::vector<std::vector<std::string>> launched;
    // The launcher is replaced so that a click records its argument list instead of starting
    // anything.
    win32::System().launcher = [&](const std::vector<std::string>& argv) {
        launched.push_back(argv);
        return true;
    };
    main.Bar_Click(ToolNamed("miHContents", 913));
    EXPECT_TRUE(launched.empty());
    // Writing the help file makes it exist, so the second click launches with the file's path as
    // the last argument.
    std::ofstream(MDIMain::HelpFile()) << "help";
    main.Bar_Click(ToolNamed("miHContents", 913));
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0].back(), MDIMain::HelpFile());
}

TEST_F(CommandsTest, ReloginCancelledKeepsTheContextAndShowsAFreshDashboard) {
    MDIMain& main = StartMain();
    qavtest::FakeComponent login("QAVMIRDLogin.clsLogin");
    // Login answers 0, the cancelled case. The context and account name stay, the open window
    // closes, a second dashboard replaces the first and gl's Refresh runs once.
    login->Returns("Login", 0);
    Open("物料");
    main.Bar_Click(ToolNamed("ChangeSystem", 944));
    EXPECT_EQ(common::SessionHook::Instance()->ReloginFailures(), 1);
    EXPECT_EQ(MMTS::GetAcctName(), "演示账套");
    ASSERT_EQ(dashboards_.size(), 2u);
    EXPECT_FALSE(dashboards_[0]->IsLoaded());
    EXPECT_TRUE(dashboards_[1]->IsLoaded());
    EXPECT_EQ(main.Children().size(), 1u);
    EXPECT_EQ(gl_->CallsTo("Refresh").size(), 1u);
}

TEST_F(CommandsTest, AReloginDuringTheDashboardsFirstBuildLeavesTheNewDashboardStanding) {
    // The first dashboard's build lets window events run, and a re-login arrives among them: the first
    // dashboard is unloaded and replaced while its Show is still running. Nobody but the shell holds them.
    qavtest::FakeComponent login("QAVMIRDLogin.clsLogin");
    login->Returns("Login", 0);
    // Weak pointers let expiry show that nothing outside the shell still holds the first
    // dashboard.
    std::vector<std::weak_ptr<FakeDashboard>> made;
    // Only the first dashboard gets the hook. On its first maximised activation the hook clears
    // buildOnActivate before clicking, so a later activation cannot start a second re-login.
    shell::SetDashboardFactory([&] {
        auto d = forms::New<FakeDashboard>();
        if (made.empty()) {
            d->OnActivate = [raw = d.get()] {
                if (raw->WindowState() != forms::vbMaximized || !raw->buildOnActivate) return;
                raw->buildOnActivate = false;
                MDIMain::Current()->Bar_Click(ToolNamed("ChangeSystem", 944));
            };
        }
        made.push_back(d);
        return d;
    });
    StartMain();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_TRUE(made[0].expired());
    ASSERT_FALSE(made[1].expired());
    EXPECT_TRUE(made[1].lock()->IsLoaded());
    EXPECT_TRUE(startup::Process().g_bDashboardReady);
}

TEST_F(CommandsTest, RefreshWithoutLoginAndARefusingWindowStays) {
    MDIMain& main = StartMain();
    control_->Runs("NotifyMessage", [](com::Args& a) {
        // The control answers QueryUnload by setting its second argument, by reference, to 1, so
        // its window refuses to close.
        if (vb::CStr(a[0]) == "QueryUnload") a.ref(1) = vb::Variant(int16_t(1));
        return vb::Variant();
    });
    Open("物料");
    MdlMain::GetCacheFacade(0)->Add("Mine", "k", 1, "");
    // Refresh(false) starts no login and clears the cache, so the item falls back to "gone". The
    // refusing window stays first, and the newest dashboard comes after it.
    CallFunc::GetMainService()->Refresh(false);
    EXPECT_EQ(common::SessionHook::Instance()->LoginStarts(), 0);
    EXPECT_EQ(MdlMain::GetCacheFacade(0)->GetItem("Mine", "k", "gone", vb::Missing), vb::Variant("gone"));
    ASSERT_EQ(main.Children().size(), 2u);
    EXPECT_TRUE(dynamic_cast<frmSub*>(main.Children()[0]));
    EXPECT_EQ(main.Children()[1], dashboards_.back().get());
}

TEST_F(CommandsTest, UserPanelReLogsIn) {
    MDIMain& main = StartMain();
    qavtest::FakeComponent login("QAVMIRDLogin.clsLogin");
    login->Returns("Login", 0);
    // Panels 1 to 4 leave the single dashboard alone; only panel 5 re-logs in and makes a second.
    for (int panel = 1; panel <= 4; ++panel) main.sb->ClickPanel(panel);
    EXPECT_EQ(dashboards_.size(), 1u);
    main.sb->ClickPanel(5);
    EXPECT_EQ(dashboards_.size(), 2u);
    EXPECT_EQ(main.sb->Panels().Item(5)->ToolTipText(), "用户名称");
}

TEST_F(CommandsTest, FavouritesCountTheClickAndRunTheFunction) {
    MDIMain& main = StartMain();
    qavtest::FakeComponent connection("QAVConnection.AppConnection");
    connection->Returns("Execute3", vb::Variant());
    auto biz = com::New<TestBiz>();
    com::ScopedRegistration reg("Test.Biz", [&] { return com::Object(biz); });

    auto entry = ToolNamed("mnBillDetail_7", 0, 7);
    // The tag is split at ';' into six parts that fill the dictionary keys in order. An empty part
    // stays "", and "True" becomes boolean true.
    entry->Tag = "6020201;Test.Biz;pu;;采购订单;True";
    main.Bar_Click(entry);
    // Each click, whatever its tag, raises the click count of entry 7 through one Execute3 call.
    ASSERT_EQ(connection->CallsTo("Execute3").size(), 1u);
    EXPECT_EQ(connection->CallsTo("Execute3")[0].args[0],
              vb::Variant("update t_UserMenuStore set FClickCount = FClickCount+1 where FInnerID=7"));
    ASSERT_EQ(biz->runs, 1);
    auto dct = std::dynamic_pointer_cast<zpl::Dictionary>(biz->lastDct.ptr());
    EXPECT_EQ(dct->Keys(), (std::vector<std::string>{"FUNCID", "FClassName", "FSubSystemID", "OTHERPARAM",
                                                     "FFuncName", "FFuncType"}));
    EXPECT_EQ(dct->Item("FUNCID"), vb::Variant("6020201"));
    EXPECT_EQ(dct->Item("OTHERPARAM"), vb::Variant(""));
    EXPECT_EQ(dct->Item("FFuncType"), vb::Variant(true));

    entry->Tag = "0;OtherLink;;;网站;False";
    // The click is counted, but the component does not run; the part "False" differs from the
    // first tag.
    main.Bar_Click(entry);
    EXPECT_EQ(connection->CallsTo("Execute3").size(), 2u);
    EXPECT_EQ(biz->runs, 1);
    // Too few parts: the click is counted, nothing runs, nothing is shown.
    entry->Tag = "1;Test.Biz";
    main.Bar_Click(entry);
    EXPECT_EQ(connection->CallsTo("Execute3").size(), 3u);
    EXPECT_EQ(biz->runs, 1);
}

TEST_F(CommandsTest, FavouritesSettingsReLogInOnlyWhenSavedWithAWindowOpen) {
    MDIMain& main = StartMain();
    qavtest::FakeComponent store("QAVMenuStore.MenuStore");
    vb::Variant answer = true;
    std::shared_ptr<zpl::Dictionary> seen;
    // The store is given a dictionary of connection, user and account details, and writes its
    // answer back as isSetting.
    store->Runs("ShowSetting", [&](com::Args& a) {
        seen = std::dynamic_pointer_cast<zpl::Dictionary>(a[0].asObject());
        seen->Put("isSetting", answer);
        return vb::Variant();
    });
    qavtest::FakeComponent login("QAVMIRDLogin.clsLogin");
    login->Returns("Login", 0);
    main.Bar_Click(ToolNamed("mnSetDetail", 955));
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->Item("CnnStr"),
              vb::Variant("Provider=SQLOLEDB.1;Persist Security Info=False;Data Source=/tmp/acct.db;Initial "
                          "Catalog=AIS_DEMO"));
    EXPECT_EQ(seen->Item("UserID"), vb::Variant("16394"));
    EXPECT_EQ(seen->Item("AcctName"), vb::Variant("演示账套"));
    // AcctID is the account's .dat file under the application path.
    EXPECT_EQ(seen->Item("AcctID"), vb::Variant((forms::App().Path() / "AIS_DEMO.dat").string()));
    // A true answer re-logs in, which makes a second dashboard; with false no new dashboard is
    // made.
    EXPECT_EQ(dashboards_.size(), 2u);

    answer = false;
    main.Bar_Click(ToolNamed("mnSetDetail", 955));
    EXPECT_EQ(dashboards_.size(), 2u);
}

}  // namespace
}  // namespace shelltest
