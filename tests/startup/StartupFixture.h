// A fresh console process for each test: start-up state, forms runtime, registry, property store, components.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "ado/AdoTestFiles.h"
#include "com/Registry.h"
#include "forms/App.h"
#include "forms/Interaction.h"
#include "forms/Runtime.h"
#include "startup/MainWindowSeam.h"
#include "startup/ProcessState.h"
#include "suite/common/Common.h"
#include "suite/propsmgr/ShareProps.h"
#include "suite/zpl/Dictionary.h"
#include "suite/zpl/ZPLGlobal.h"
#include "support/FakeComponent.h"
#include "support/TempHome.h"
#include "win32/Registry.h"
#include "win32/System.h"
#include "win32/Window.h"

namespace startuptest {

// The main window as start-up sees it: counts its showings and runs what the test gives it then.
struct FakeMainWindow : startup::MainWindowSeam {
    int shown = 0;
    std::function<void()> onShow;
    void Show() override {
        ++shown;
        if (onShow) onShow();
    }
};

// A login context as the login components make it.
inline const std::string kPropsString =
    "ConnectString={Provider=SQLOLEDB.1;Persist Security Info=False;Data Source=/tmp/acct.db;Initial "
    "Catalog=AIS_DEMO};UserName=Administrator;UserID=16394;AcctType=1;SetupType=0;SubID=super;UUID=9f2c;";

class StartupTest : public ::testing::Test {
protected:
    StartupTest() {
        win32::ResetSystemFacts();
        win32::ResetProcessRegistry();
        forms::ResetRuntime();
        startup::ResetProcess();
        common::ResetProcess();
        zpl::ZPLGlobal::Reset();
        suite::propsmgr::PropertyTable::Process().Reset();
        zpl::RegisterClasses();
        suite::propsmgr::Register();
        forms::App().SetPath(home_.path() / "program");
        std::filesystem::create_directories(forms::App().Path());
        win32::System().computerName = "ledger-pc";
        win32::System().processId = 4242;
    }
    ~StartupTest() override {
        startup::ResetProcess();
        common::ResetProcess();
        zpl::ZPLGlobal::Reset();
        suite::propsmgr::PropertyTable::Process().Reset();
        forms::ResetRuntime();
        win32::ResetProcessRegistry();
        win32::ResetSystemFacts();
    }
    void TearDown() override {
        for (const auto& failure : forms::Script().Failures()) ADD_FAILURE() << failure;
    }

    // The local file beside the program.
    void MakeLocalFile() { adotest::MakeDatabase(forms::App().Path() / "QAV_Mird.dat"); }

    // A login component whose dialog (or pass-through login) succeeds with the test's context.
    static void ScriptSuccessfulLogin(qavtest::FakeObject& login, int32_t acctID = 7) {
        login.Returns("Login", -1)
            .Returns("LoginStraight", true)
            .Returns("UserName", "Administrator")
            .Returns("PropsString", kPropsString)
            .Returns("LogStatus", 0)
            .Returns("AcctName", "演示账套")
            .Returns("AcctType", "1")
            .Returns("SetupType", "0")
            .Returns("AcctID", acctID)
            .Returns("UUID", "9f2c")
            .Returns("IP", "10.0.0.8")
            .Returns("MachineName", "LEDGER-PC");
    }

    // The stored shared property of this process, or nothing when it was never written.
    static std::optional<vb::Variant> Prop(std::string_view name) {
        return suite::propsmgr::PropertyTable::Process().Get(4242, name);
    }

    static forms::ScriptedInteraction& Script() { return forms::Script(); }

    qavtest::TempHome home_;
};

}  // namespace startuptest
