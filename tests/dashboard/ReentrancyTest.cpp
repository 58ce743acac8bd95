// Input that arrives while a handler lets window events run: every handler of the console that calls DoEvents
// meets a click on an analysis tab and a request to close the main window, as a person's desktop delivers
// them in the middle of the handler, and the console stays whole whether the person then stays or quits.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "WindowFixture.h"
#include "forms/App.h"
#include "forms/Runtime.h"
#include "shell/MDIMain.h"
#include "win32/System.h"
#include "win32/Window.h"

namespace {

struct Case {
    const char* handler;
    // What the person does that runs the handler, on a started console.
    std::function<void(dlgDataFlow&)> act;
};

class DuringDoEvents : public dashboardtest::DashboardWindow, public ::testing::WithParamInterface<Case> {
protected:
    DuringDoEvents() {
        // The help road needs the help file beside the program and a help window to close.
        std::ofstream(forms::App().Path() / "QAVMIRDRPT.chm") << "help";
        win32::System().launcher = [](const std::vector<std::string>&) { return true; };
    }
    ~DuringDoEvents() override { forms::TheRuntime().SetNativePump(nullptr); }

    // From the next DoEvents on, the desktop delivers a click on the third analysis tab and a close request
    // for the main window, once.
    void InterruptNextDoEvents() {
        forms::TheRuntime().SetNativePump([this] {
            if (interrupted_) return;
            interrupted_ = true;
            forms::PostClick(Dash().Panel().lblWork[2]);
            forms::PostClose(*MDIMain::Current(), forms::vbFormControlMenu);
        });
    }

    std::shared_ptr<shelltest::TestBiz> biz = com::New<shelltest::TestBiz>();
    bool interrupted_ = false;
};

const Case kHandlers[] = {
    {"AnalysisTab", [](dlgDataFlow& d) { d.Panel().lblWork[1].Click(); }},
    {"QueryButton",
     [](dlgDataFlow& d) {
         forms::PostClick(d.Panel().imgSearch);
         forms::DoEvents();
     }},
    {"LeftLink", [](dlgDataFlow& d) { d.lblLeft_Click(0); }},
    {"ReportListEntry", [](dlgDataFlow& d) { d.lblSub_Click(0); }},
    {"RefreshLink", [](dlgDataFlow& d) { d.lblRefresh.Click(); }},
    {"BoardTitleHover",
     [](dlgDataFlow& d) {
         forms::PostMouseMove(d.imgXXKB, 30, 30);
         forms::DoEvents();
     }},
    {"HelpCommand",
     [](dlgDataFlow&) {
         win32::WindowDesc help;
         help.title = "翎川QAV蓝版联机帮助_米德报表";
         win32::Windows().Create(help);
         MDIMain::Current()->ShowHelp();
     }},
};

std::string Name(const ::testing::TestParamInfo<Case>& info) {
    return info.param.handler;
}

TEST_P(DuringDoEvents, TheClickRunsAndTheCloseQuestionIsAskedWhenThePersonStays) {
    com::ScopedRegistration reg("QAVPurchase.BillList", [&] { return com::Object(biz); });
    com::ScopedRegistration supplier("QAVBaseData.ItemManager", [&] { return com::Object(biz); });
    StartMain();
    ASSERT_TRUE(startup::Process().g_bDashboardReady);
    dlgDataFlow& dash = Dash();
    forms::Script().Answer(forms::vbNo, "是否确认退出");
    InterruptNextDoEvents();
    GetParam().act(dash);
    forms::DoEvents();
    EXPECT_TRUE(interrupted_) << "the handler lets window events run";
    EXPECT_EQ(forms::Script().Boxes().size(), 1u) << "the close request asks its question once";
    EXPECT_TRUE(MDIMain::Current() && MDIMain::Current()->IsLoaded());
    ASSERT_TRUE(Dash().IsLoaded());
    EXPECT_EQ(Dash().Panel().m_iCurAnalysis, 2) << "the click on the tab ran";
    EXPECT_TRUE(startup::Process().g_bDashboardReady);
}

TEST_P(DuringDoEvents, ThePersonWhoQuitsEndsTheConsoleAndTheHandlerLeavesNothingBehind) {
    com::ScopedRegistration reg("QAVPurchase.BillList", [&] { return com::Object(biz); });
    com::ScopedRegistration supplier("QAVBaseData.ItemManager", [&] { return com::Object(biz); });
    StartMain();
    dlgDataFlow& dash = Dash();
    forms::Script().Answer(forms::vbYes, "是否确认退出");
    InterruptNextDoEvents();
    GetParam().act(dash);
    forms::DoEvents();
    EXPECT_TRUE(interrupted_);
    EXPECT_FALSE(MDIMain::Current() && MDIMain::Current()->IsLoaded());
    for (forms::Form* f : forms::Forms()) ADD_FAILURE() << "left loaded: " << f->Name();
    EXPECT_FALSE(startup::Process().g_cnMain && startup::Process().g_cnMain->State() != 0)
        << "the account connection is closed";
}

INSTANTIATE_TEST_SUITE_P(Handlers, DuringDoEvents, ::testing::ValuesIn(kHandlers), Name);

// Start-up itself lets window events run once the dashboard stands: a close request then asks its question.
TEST_F(DuringDoEvents, TheMainWindowsLoadTakesACloseRequestOnceTheDashboardIsReady) {
    forms::Script().Answer(forms::vbNo, "是否确认退出");
    forms::TheRuntime().SetNativePump([this] {
        if (interrupted_ || !startup::Process().g_bDashboardReady) return;
        interrupted_ = true;
        forms::PostClose(*MDIMain::Current(), forms::vbFormControlMenu);
    });
    StartMain();
    EXPECT_TRUE(interrupted_);
    EXPECT_EQ(forms::Script().Boxes().size(), 1u);
    EXPECT_TRUE(MDIMain::Current()->IsLoaded());
    EXPECT_TRUE(Dash().IsLoaded());
}

}  // namespace
