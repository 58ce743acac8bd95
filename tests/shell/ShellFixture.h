// A started console for shell tests: the main window's services scripted, a fake dashboard and a login.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "forms/Form.h"
#include "forms/Runtime.h"
#include "runtime/Conversion.h"
#include "shell/CallFunc.h"
#include "shell/DashboardSeam.h"
#include "shell/MDIMain.h"
#include "shell/ShellState.h"
#include "shell/frmSub.h"
#include "startup/MMTS.h"
#include "startup/ProcessState.h"
#include "startup/StartupFixture.h"
#include "suite/bizapi/BizConsole.h"
#include "suite/common/MessageService.h"
#include "suite/common/SessionHook.h"

namespace shelltest {

// The dashboard as the main window sees it: a maximised child that is "built" at its first activation.
class FakeDashboard final : public forms::Form, public shell::DashboardSeam {
public:
    FakeDashboard() {
        SetName("dlgDataFlow");
        SetCaption("主界面");
        SetMDIChild(true);
        SetWindowState(forms::vbMaximized);
        // Load clears the process-wide dashboard-ready flag and a maximised activation sets it
        // again, so a test can tell whether the dashboard was built; with buildOnActivate false
        // the flag stays cleared after the first activation.
        OnLoad = [this] { startup::Process().g_bDashboardReady = false; };
        OnActivate = [this] {
            // The bar is handed to the main window only while this dashboard is the main window's
            // active form, so an activation seen while another child is active leaves the main
            // toolbar as it is.
            if (MDIMain* main = MDIMain::Current(); main && main->ActiveForm() == this)
                main->SetToolBar(&*bar);
            if (buildOnActivate && WindowState() == forms::vbMaximized)
                startup::Process().g_bDashboardReady = true;
        };
        // A close chosen from the window's control menu is cancelled, so the dashboard goes away
        // only when code unloads it; each unload that does go through is counted in unloads.
        OnQueryUnload = [](int& Cancel, int UnloadMode) {
            if (UnloadMode == forms::vbFormControlMenu) Cancel = 1;
        };
        OnUnload = [this](int&) { ++unloads; };
        // One menu band, mnuSystem, holding tool 980 "Import", gives the main window a menu
        // whenever this bar is the current toolbar.
        auto band = bar->Bands().Add("mnuSystem");
        band->Type = controls::BandMenuBar;
        band->Tools().Add(980, "Import")->Caption = "自定义报表维护";
    }
    forms::Form& DashboardForm() override { return *this; }
    void imgImport_Click() override { ++imports; }
    void SetReport() override { ++reportSettings; }

    // Each dashboard owns its own bar; the main window receives a raw pointer to it, which stays
    // valid only while this dashboard lives.
    std::shared_ptr<controls::ActiveBar> bar = com::New<controls::ActiveBar>();
    bool buildOnActivate = true;
    // Counters for the seam calls and unloads, read by tests to check how often the main window
    // used them.
    int imports = 0, reportSettings = 0, unloads = 0;
};

// A business component whose calls the test counts and scripts.
class TestBiz final : public bizapi::BizConsoleBase {
public:
    // Each call is counted, so a test can check how often the shell asked for the subsystem; the
    // answer is whatever subSys holds at that moment.
    std::string GetSubSysID() override {
        ++subSysCalls;
        return subSys;
    }
    std::string GetSubSysPeriod() override { return {}; }
    // The dictionary is kept and onRun runs before the optional throw, so a failing run still
    // leaves its side effects and lastDct for the test to inspect.
    void RunFunc(const com::Object& dct, const com::Object& service) override {
        ++runs;
        lastDct = dct;
        if (onRun) onRun(service);
        if (failRun) throw vb::Error(5, "TestBiz", "运行失败");
    }
    void InitSubSys() override { ++inits; }

    std::string subSys = "gl";
    int subSysCalls = 0, runs = 0, inits = 0;
    bool failRun = false;
    com::Object lastDct;
    std::function<void(const com::Object&)> onRun;
};

// Builds a started shell around the start-up fixture: shell state reset and reinstalled, scripted
// components for ledger data, logging, timers and the client cache, a dashboard factory and a
// published login for account 7.
class ShellTest : public startuptest::StartupTest {
protected:
    ShellTest() {
        shell::ResetShell();
        shell::Install();
        shell::Register();
        forms::Screen();
        profile_ = std::make_shared<qavtest::FakeObject>();
        profile_->Returns("CompanyName", "江临示范有限公司")
            .Runs("GetSystemProfile",
                  [this](com::Args& a) {
                      auto it = profileValues_.find(vb::CStr(a[0]) + "/" + vb::CStr(a[1]));
                      return it == profileValues_.end() ? a[2] : vb::Variant(it->second);
                  })
            .Returns("glGetCurrentYear", 2025)
            .Returns("glGetCurrentPeriod", 6);
        gl_->Returns("SystemProfile", vb::Variant(std::shared_ptr<com::Dispatch>(profile_)))
            .Returns("Refresh", vb::Variant());
        log_->Returns("WriteLog", vb::Variant());
        timer_->Returns("StartTimer", 31).Returns("StopTimer", vb::Variant());
        // Every dashboard the shell creates is appended to dashboards_, and it copies
        // buildDashboards_ at that moment, so the flag must be set before the dashboard is
        // created.
        shell::SetDashboardFactory([this] {
            auto d = forms::New<FakeDashboard>();
            d->buildOnActivate = buildDashboards_;
            dashboards_.push_back(d);
            return d;
        });
        MMTS::PublishPropsFromString(startuptest::kPropsString, 7, 0, "演示账套", 0);
        // The process's account id is set to the same 7 that was just published, so the process
        // state and the login properties agree.
        startup::Process().g_lAcctID = 7;
        startup::Process().edition.AppType = 2;
        startup::Process().editionLoaded = true;
    }
    // Resetting again on teardown keeps shell state from one test out of the next.
    ~ShellTest() override { shell::ResetShell(); }

    // Shows the main window as start-up does.
    MDIMain& StartMain() {
        // g_bStarted becomes true only after Show returns, so code running during the show still
        // sees start-up in progress.
        startup::Process().mainWindow->Show();
        startup::Process().g_bStarted = true;
        return *MDIMain::Current();
    }
    // Needs at least one dashboard made by the factory; back() on an empty vector is undefined.
    FakeDashboard& Dashboard() { return *dashboards_.back(); }
    // Reads the text of a status-bar panel of the current main window; there must be a current
    // main window.
    std::string Panel(int index) const { return MDIMain::Current()->sb->Panels().Item(index)->Text(); }
    static std::vector<common::ReportedError> Reports() {
        return common::MessageService::Instance()->Reports();
    }
    static std::string SubID() { return CallFunc::GetSubID(); }

    // Keys are "section/name", matching the lookup in the GetSystemProfile script.
    std::map<std::string, std::string> profileValues_{{"IC/CurrentYear", "2025"},
                                                      {"IC/CurrentPeriod", "6"},
                                                      {"CN/CN_CURRENT_YEAR", "2025"},
                                                      {"CN/CN_CURRENT_PERIOD", "5"}};
    std::shared_ptr<qavtest::FakeObject> profile_;
    qavtest::FakeComponent gl_{"QAVNQCGLView.GLData"};
    qavtest::FakeComponent log_{"QAVNQSBase.LogServer"};
    qavtest::FakeComponent timer_{"QAVTimerSrv.TimerSrv"};
    qavtest::FakeComponent cache_{"ClientCacheService.CacheFacade"};
    bool buildDashboards_ = true;
    std::vector<std::shared_ptr<FakeDashboard>> dashboards_;
};

}  // namespace shelltest
