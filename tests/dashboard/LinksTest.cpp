// The dashboard's links: the report list's rows and scrolling, the function and report roads, the statement
// links by company and account type, and the links' hover look.
#include <gtest/gtest.h>

#include "WindowFixture.h"
#include "dashboard/frmReportSet.h"
#include "forms/Runtime.h"
#include "suite/zpl/Dictionary.h"

namespace {

using Names = std::vector<std::string>;

class Links : public dashboardtest::DashboardWindow {
protected:
    // Only the entries with these captions are shown in the report list.
    void ShowEntries(std::initializer_list<const char*> captions) {
        // Rows with FDetailFuncType 3 are taken as the list's function entries: all are hidden,
        // then only those with the given captions are shown again.
        local->Execute("update ElementPosition set FisShow='0' where FDetailFuncType=3");
        for (const char* caption : captions)
            local->Execute("update ElementPosition set FisShow='1' where FQAVCaption=?",
                           {std::string(caption)});
    }
    // Returns null when the Variant's object is not a zpl::Dictionary.
    static std::shared_ptr<zpl::Dictionary> Dict(const vb::Variant& v) {
        return std::dynamic_pointer_cast<zpl::Dictionary>(v.asObject());
    }
    // One TestBiz per test; it counts runs and keeps the last dictionary it was given.
    std::shared_ptr<shelltest::TestBiz> biz = com::New<shelltest::TestBiz>();
};

TEST_F(Links, ReportListShowsFunctionEntriesFirstThenTheChosenReports) {
    for (int id : {301, 302, 303}) Catalogue(id, "报表" + std::to_string(id));
    Choose({301, 302, 303});
    ShowEntries({"即时库存查询"});
    StartMain();
    // The shown function entry comes first, then the chosen reports in the order chosen.
    EXPECT_EQ(ListCaptions(), (Names{"即时库存查询", "报表301", "报表302", "报表303"}));
    dlgDataFlow& dash = Dash();
    // Rows stack with 150 between one row's bottom and the next row's top.
    EXPECT_EQ(dash.lblSub[1].Top(), dash.lblSub[0].Top() + dash.lblSub[0].Height() + 150);
    EXPECT_EQ(dash.lblSub[3].ToolTipText(), "报表303");
    // Rows start 60 to the right of the tool image.
    EXPECT_EQ(dash.lblSub[0].Left(), dash.imgTool.Width() + 60);
    // Four rows fit in the window, so the scroll bar stays hidden.
    EXPECT_FALSE(dash.VScrollRpt.Visible());
}

TEST_F(Links, WithoutEntriesTheFirstReportTakesRowZeroAndAnEmptyListStaysHidden) {
    Catalogue(301, "报表301");
    Choose({301});
    ShowEntries({});
    StartMain();
    // With no entry shown, the report takes row 0.
    EXPECT_EQ(ListCaptions(), Names{"报表301"});
    main->Execute("update t_Rpt_Content_Mird set FVisibleInList='0'");
    // Rebuilding with nothing chosen leaves row 0 alone with its last caption, and no other row is
    // created.
    Dash().BuildReportList();
    EXPECT_TRUE(ListCaptions().size() == 1 && Dash().lblSub.UBound() == 0) << "row 0 keeps its last look";
}

TEST_F(Links, ALongListScrollsRowByRowAndBackToItsBase) {
    // Forty chosen reports overflow the content window.
    for (int id = 401; id <= 440; ++id) Catalogue(id, "报表" + std::to_string(id));
    Choose({401, 402, 403, 404, 405, 406, 407, 408, 409, 410, 411, 412, 413, 414,
            415, 416, 417, 418, 419, 420, 421, 422, 423, 424, 425, 426, 427, 428,
            429, 430, 431, 432, 433, 434, 435, 436, 437, 438, 439, 440});
    StartMain();
    dlgDataFlow& dash = Dash();
    const double window = dash.picContent.Height();
    int fitting = 0, hidden = 0;
    dash.lblSub.ForEach(
        [&](int, forms::Label& row) { ++(row.Top() + row.Height() > window ? hidden : fitting); });
    ASSERT_TRUE(dash.VScrollRpt.Visible());
    // Max is the number of hidden rows and a page is the number of fitting rows, so one step of
    // the bar moves the list by one row.
    EXPECT_EQ(dash.VScrollRpt.Max(), hidden);
    EXPECT_EQ(dash.VScrollRpt.LargeChange(), fitting);
    const double base = dash.lblSub[0].Top();

    // At value 1 the list has moved up one row: the first hidden row now ends half a row above the
    // window's bottom.
    dash.VScrollRpt.SetValue(1);
    const forms::Label& firstHidden = dash.lblSub[fitting];
    EXPECT_DOUBLE_EQ(firstHidden.Top() + firstHidden.Height() * 1.5, window) << "half a row above the bottom";
    EXPECT_TRUE(dash.picContent.Visible());
    // Back at 0 the rows return to their base, with the highlight again 80 above row 0.
    dash.VScrollRpt.SetValue(0);
    EXPECT_EQ(dash.lblSub[0].Top(), base);
    EXPECT_EQ(dash.lblBack.Top(), base - 80);
}

TEST_F(Links, FunctionEntriesOpenThroughTheServiceObjectWithTheirRowAsParameters) {
    // Both registrations create the same TestBiz, so runs counts every opening.
    com::ScopedRegistration reg("QAVPurchase.BillList", [&] { return com::Object(biz); });
    com::ScopedRegistration supplier("QAVBaseData.ItemManager", [&] { return com::Object(biz); });
    StartMain();
    dlgDataFlow& dash = Dash();
    // Row 0 is the first function entry.
    dash.lblSub_Click(0);
    ASSERT_EQ(biz->runs, 1);
    auto dct = Dict(biz->lastDct);
    EXPECT_EQ(dct->Item("FUNCID"), vb::Variant("6020201"));
    EXPECT_EQ(dct->Item("OTHERPARAM"), vb::Variant("BillType=POOrder"));
    EXPECT_EQ(dct->Item("FSubSystemID"), vb::Variant("pu"));
    // Entries from the report list carry FNoFilter as false; left links leave it out.
    EXPECT_EQ(dct->Item("FNoFilter"), vb::Variant(false));
    EXPECT_EQ(dct->Item("FQAVCaption"), vb::Variant("采购订单序时簿"));
    // Once the function has run, the row's pointer is back to custom.
    EXPECT_EQ(dash.lblSub[0].MousePointer(), forms::vbCustom);
    // m_rsSub is left with no filter after the entry is looked up.
    EXPECT_EQ(dash.m_rsSub->Filter(), "");

    // Left link 0 opens through the same object, making the second run.
    dash.lblLeft_Click(0);
    ASSERT_EQ(biz->runs, 2);
    EXPECT_FALSE(Dict(biz->lastDct)->Has("FNoFilter")) << "only the report list's entries carry it";

    // A Tag whose key has no row, and a place without a row, open nothing.
    dash.lblLeft[0].SetTag("9|9|9");
    dash.lblLeft_Click(0);
    dash.lblLeft[0].SetTag("");
    dash.lblLeft_Click(0);
    EXPECT_EQ(biz->runs, 2);
}

TEST_F(Links, ReportEntriesOpenTheirOwnComponentWithTheReportParameters) {
    // The fake component answers loadAPPfunc with an empty Variant.
    qavtest::FakeComponent report("QAVTestRpt.Report");
    report->Returns("loadAPPfunc", vb::Variant());
    Catalogue(501, "销售日报");
    Choose({501});
    StartMain();
    dlgDataFlow& dash = Dash();
    // Row 4 is the chosen report, after the four function entries.
    dash.lblSub_Click(4);
    // UsedInMirdRpt is set to true on the component before loadAPPfunc is called.
    EXPECT_EQ(report->CalledMembers(), (Names{"UsedInMirdRpt", "loadAPPfunc"}));
    EXPECT_EQ(report->ValueOf("UsedInMirdRpt"), vb::Variant(true));
    auto dict = Dict(report->CallsTo("loadAPPfunc")[0].args[0]);
    // The keys are compared in the order they were added.
    EXPECT_EQ(dict->Keys(), (Names{"ClassObject", "LoginType", "FUNCID", "OTHERPARAM", "FFuncName",
                                   "FClassParam", "FClassName", "AcctID", "UserName", "FFuncType"}));
    EXPECT_EQ(dict->Item("ClassObject"), vb::Variant("QAVTestRpt.Report"));
    EXPECT_EQ(dict->Item("LoginType"), vb::Variant("-Straight"));
    // FUNCID and OTHERPARAM come from the Tag's first and fourth fields.
    EXPECT_EQ(dict->Item("FUNCID"), vb::Variant("7501"));
    EXPECT_EQ(dict->Item("OTHERPARAM"), vb::Variant("Rpt=501"));
    EXPECT_EQ(dict->Item("AcctID"), vb::Variant("7"));
    EXPECT_EQ(dict->Item("UserName"), vb::Variant("Administrator"));
    // The Tag's trailing 1 arrives as the truth value true.
    EXPECT_EQ(dict->Item("FFuncType"), vb::Variant(true));

    // A report whose kind is no truth value, and one whose component is missing: a box, and the list works
    // on.
    dash.lblSub[4].SetTag("7501;QAVTestRpt.Report;gl;Rpt=501;销售日报;");
    Script().Answer(forms::vbOK);
    dash.lblSub_Click(4);
    // A component that is not registered also stops with a box.
    dash.lblSub[4].SetTag("7501;QAVMissing.Report;gl;;销售日报;1");
    Script().Answer(forms::vbOK);
    dash.lblSub_Click(4);
    ASSERT_EQ(Script().Boxes().size(), 2u);
    EXPECT_EQ(Script().Boxes()[0].icon, forms::vbCritical);
    EXPECT_EQ(Script().Boxes()[0].title, "翎川提示");
    EXPECT_EQ(dash.lblSub[4].MousePointer(), forms::vbCustom);
    // Neither failing click reached loadAPPfunc again.
    EXPECT_EQ(report->CallsTo("loadAPPfunc").size(), 1u);
}

TEST_F(Links, StatementLinksFollowTheCompanyAndAccountTypes) {
    StartMain();
    dlgDataFlow& dash = Dash();
    struct Case {
        const char* company;
        const char* account;
        Names shown;
    };
    // Each case writes a company type and an account type to t_SystemProfile; the case with empty
    // strings writes no profile rows and shows the same links as company 1 with account 7.
    const Case cases[] = {
        {"1", "7", {"现金流量表", "资产负债表", "利润表"}},
        {"", "", {"现金流量表", "资产负债表", "利润表"}},
        {"3", "4", {"现金流量表", "资产负债表(月报)", "资产负债表(年报)", "收入支出表"}},
        {"2", "5", {"现金流量表", "资产负债表(一)", "资产负债表(二)", "收入支出表"}},
        {"2", "10", {"现金流量表", "资金平衡表"}},
        {"3", "2", {"现金流量表", "资产负债表", "收入支出总表"}},
        {"2", "13", {"现金流量表"}},
    };
    for (const Case& c : cases) {
        main->Execute("delete from t_SystemProfile");
        // A profile row is written only when the case gives a value.
        if (*c.company) Profile("General", "CompanyType", c.company);
        if (*c.account) Profile("GL", "AccountType", c.account);
        // ShowStatementLinks reads the profile again on each call, so the links follow each case.
        dash.ShowStatementLinks();
        Names shown;
        dash.lblBottom.ForEach([&](int i, forms::Label& link) {
            // A link counts as shown only when both the label and its image are visible.
            if (link.Visible() && dash.imgBottom[i].Visible()) shown.push_back(link.Caption());
        });
        EXPECT_EQ(shown, c.shown) << c.company << "/" << c.account;
    }
}

TEST_F(Links, StatementLinksBindByNameWithoutRegardToCase) {
    // An English report name lets the binding be tested against a different letter case.
    Catalogue(601, "Balance Sheet");
    StartMain();
    dlgDataFlow& dash = Dash();
    // The caption in upper case still binds to catalogue row 601.
    dash.lblBottom[1].SetCaption("BALANCE SHEET");
    dash.BindStatementLinks();
    EXPECT_EQ(dash.lblBottom[1].Tag(), "7601;QAVTestRpt.Report;gl;Rpt=601;Balance Sheet;1");

    Script().Answer(forms::vbOK);
    // Link 2 has no report bound, so its click shows an information box.
    dash.lblBottom_Click(2);
    ASSERT_EQ(Script().Boxes().size(), 1u);
    EXPECT_EQ(Script().Boxes()[0].prompt, "所登录账套中不存在利润表或者用户没有权限！");
    EXPECT_EQ(Script().Boxes()[0].icon, forms::vbInformation);

    // No cash-flow row: the click does nothing at all.
    local->Execute("delete from ElementPosition where FAppType=0 and FQAVSubID=3");
    dash.lblBottom_Click(0);
    EXPECT_EQ(Script().Boxes().size(), 1u);
}

TEST_F(Links, AMissingCatalogueLeavesEveryStatementLinkUnbound) {
    // With this component unregistered no statement link receives a report, so link 0's Tag stays
    // empty.
    com::Registry::Process().Unregister("QAVRptSrvDv.SrvRptRetrieve");
    StartMain();
    dlgDataFlow& dash = Dash();
    EXPECT_EQ(dash.lblBottom[0].Tag(), "");
    // Clicking the unbound link shows the box for a missing statement.
    Script().Answer(forms::vbOK, "所登录账套中不存在现金流量表或者用户没有权限！");
    dash.lblBottom_Click(0);
    // The report list still holds its four function entries.
    EXPECT_EQ(ListCaptions().size(), 4u) << "the list keeps its function entries";
}

TEST_F(Links, HoverMakesOneLinkOfBothColumnsHot) {
    StartMain();
    dlgDataFlow& dash = Dash();
    // Hovering a left link underlines it and gives it the hot colour.
    dash.lblLeft_MouseMove(2, 0, 0, 10, 10);
    EXPECT_TRUE(dash.lblLeft[2].Font().Underline);
    EXPECT_EQ(dash.lblLeft[2].ForeColor(), win32::RGB(213, 111, 26));
    // Hovering a bottom link cools the left one, so only one link across both columns is hot.
    dash.lblBottom_MouseMove(1, 0, 0, 10, 10);
    EXPECT_FALSE(dash.lblLeft[2].Font().Underline);
    EXPECT_EQ(dash.lblLeft[2].ForeColor(), win32::RGB(19, 35, 122));
    EXPECT_TRUE(dash.lblBottom[1].Font().Underline);
}

TEST_F(Links, AnImportOrASavedReportChoiceLogsInAgainAndShowsAFreshDashboard) {
    qavtest::FakeComponent import("QavBXReportInOrOut.clsMain");
    qavtest::FakeComponent login("QAVMIRDLogin.clsLogin");
    // Login answers 0, which lets the logins after an import or a save go through.
    login->Returns("Login", 0);
    import->Returns("Import", vb::Variant()).Returns("HasChanged", false);
    StartMain();
    dlgDataFlow* first = &Dash();
    first->imgImport_Click();
    // The dashboard sets Version to 3 on the import component.
    EXPECT_EQ(import->ValueOf("Version"), vb::Variant(3));
    ASSERT_EQ(import->CallsTo("Import").size(), 1u);
    // Import gets the login properties string and the application path.
    EXPECT_EQ(import->CallsTo("Import")[0].args[0], vb::Variant(PropsString()));
    EXPECT_EQ(import->CallsTo("Import")[0].args[1], vb::Variant(modFunction::GetAppPath()));
    // HasChanged answers false, so there is no new login and the same dashboard stays.
    EXPECT_EQ(&Dash(), first) << "nothing imported: no re-login";

    import->Returns("HasChanged", true);
    // With HasChanged true the click logs in again and a new dashboard replaces the first.
    first->imgImport_Click();
    dlgDataFlow* second = &Dash();
    EXPECT_NE(second, first);
    EXPECT_TRUE(second->IsLoaded());
    EXPECT_TRUE(startup::Process().g_bDashboardReady);

    // The report settings: one row moved and saved.
    Script().OnModal("frmReportSet", [](forms::Form& f) {
        auto& dlg = dynamic_cast<frmReportSet&>(f);
        dlg.cmdAdd.Click();
        dlg.cmdOK.Click();
        dlg.cmdExit.Click();
    });
    Script().Answer(forms::vbOK, "保存成功!");
    // Saving also brings a fresh dashboard, which lists five entries.
    second->SetReport();
    EXPECT_NE(&Dash(), second);
    EXPECT_EQ(ListCaptions().size(), 5u) << "the new dashboard lists the added entry";

    import->Raises("Import", vb::Error(5, "clsMain", "导入失败"));
    Script().Answer(forms::vbOK, "导入失败");
    Dash().imgImport_Click();
}

TEST_F(Links, QueriesThroughTheReportDataComponentNameItInTheirErrors) {
    StartMain();
    // A valid query returns a recordset.
    auto rs = Dash().GetRsBySQL("select FCurrencyID from t_Currency");
    ASSERT_TRUE(rs);
    try {
        Dash().GetRsBySQL("select * from t_NoSuchTable");
        ADD_FAILURE();
    } catch (const vb::Error& e) {
        // A failing query is raised again with this source and a nonzero number.
        EXPECT_EQ(e.Source(), "QAVMReport.ClsReport:GetRsBySQL");
        EXPECT_NE(e.Number(), 0);
    }
}

}  // namespace

namespace {

class Reentrancy : public dashboardtest::DashboardWindow {
protected:
    // Login answers 0, and the button sits on an MDI child form; its click refreshes the
    // environment the way an account change does.
    Reentrancy() {
        login->Returns("Login", 0);
        menu.SetMDIChild(true);
        button.SetContainer(menu);
        button.OnClick = [] { MDIMain::Current()->RefreshEnvironment(true); };
    }
    // A click that changes the account set, as the main menu's "ChangeSystem" does, waiting in the queue.
    void PostAccountChange() { forms::PostClick(button); }
    qavtest::FakeComponent login{"QAVMIRDLogin.clsLogin"};
    forms::Form menu;
    forms::CommandButton button;
};

TEST_F(Reentrancy, AnAccountChangeWhileALinkWaitsOpensTheFunctionWithoutPullingTheDashboardAway) {
    auto biz = com::New<shelltest::TestBiz>();
    com::ScopedRegistration reg("QAVPurchase.BillList", [&] { return com::Object(biz); });
    StartMain();
    menu.Show();
    // A weak pointer watches the old dashboard without keeping it alive.
    std::weak_ptr<shell::DashboardSeam> first = shell::CurrentDashboard();
    auto& row = Dash().lblSub[0];
    // The account change is only posted, so it runs while the row's click is under way.
    PostAccountChange();
    row.Click();
    EXPECT_EQ(biz->runs, 1);
    EXPECT_TRUE(first.expired()) << "the old dashboard goes once its click is over";
    EXPECT_TRUE(Dash().IsLoaded());
    EXPECT_TRUE(startup::Process().g_bDashboardReady);
}

}  // namespace

namespace {

// The same sequence, with an analysis tab as the click that is under way.
TEST_F(Reentrancy, AnAccountChangeWhileAnAnalysisWaitsLeavesThePanelWhole) {
    StartMain();
    menu.Show();
    std::weak_ptr<shell::DashboardSeam> first = shell::CurrentDashboard();
    auto& tab = Dash().Panel().lblWork[1];
    PostAccountChange();
    tab.Click();
    EXPECT_TRUE(first.expired());
    EXPECT_TRUE(Dash().IsLoaded());
    EXPECT_TRUE(startup::Process().g_bDashboardReady);
}

TEST_F(Reentrancy, AnAccountChangeDuringTheFirstAnalysisLeavesTheBuildToTheNewDashboard) {
    int made = 0;
    // Only the first dashboard made is set to normal, so its build waits for a maximised
    // activation; the replacement is left as the form makes it.
    shell::SetDashboardFactory([&made] {
        auto d = forms::New<dlgDataFlow>();
        if (made++ == 0) d->SetWindowState(forms::vbNormal);
        return d;
    });
    StartMain();
    menu.Show();
    // Held as the main window holds the dashboard it shows.
    std::shared_ptr<shell::DashboardSeam> first = shell::CurrentDashboard();
    auto& dash = Dash();
    PostAccountChange();
    // Maximising and showing start the first build, during which the posted account change unloads
    // this dashboard.
    dash.SetWindowState(forms::vbMaximized);
    dash.Show();
    EXPECT_FALSE(dash.IsLoaded());
    EXPECT_FALSE(dash.picBack.Visible()) << "the unloaded dashboard left its build";
    // Releasing the held pointer lets the old dashboard go; by then the factory has made a second
    // dashboard, and that one is built.
    first.reset();
    ASSERT_EQ(made, 2);
    EXPECT_TRUE(Dash().IsLoaded());
    EXPECT_FALSE(Dash().m_bFirstActivate);
    EXPECT_TRUE(startup::Process().g_bDashboardReady);
}

}  // namespace
