// Start-up against the suite's own components: a pass-through login into a generated demo account set, as
// another product of the suite starts the console.
#include "runtime/Conversion.h"
#include "startup/HVLoginHelper.h"
#include "startup/MMTS.h"
#include "startup/MdlMain.h"
#include "startup/StartupFixture.h"
#include "startup/modFunction.h"
#include "suite/common/DemoAccountSet.h"
#include "suite/common/Session.h"
#include "suite/frmres/FrmResLoader.h"
#include "suite/language/Loader.h"
#include "suite/log/Log.h"
#include "suite/login/clsLogin.h"
#include "suite/msystem/System.h"
#include "suite/netcontrol/Mutex.h"
#include "suite/svrmgr/clsAct.h"
#include "suite/ulm/ParamDecoder.h"
#include "suite/vbf/HVF.h"

namespace startuptest {
namespace {

class EndToEndTest : public StartupTest {
protected:
    // Registers the suite's components for a real login, hands the process this test's main
    // window, and creates the local file start-up opens.
    EndToEndTest() {
        // Every stand-in of the suite, as the console's executable registers them (the dictionary and the
        // property store are the fixture's).
        common::Register();
        suite::ulm::Register();
        suite::log::Register();
        suite::language::Register();
        suite::frmres::Register();
        suite::login::Register();
        suite::msystem::Register();
        suite::netcontrol::Register();
        suite::svrmgr::Register();
        suite::vbf::Register();
        startup::Process().mainWindow = mainWindow_;
        MakeLocalFile();
    }
    // Every prog id registered in the constructor is removed, so the next test does not find these
    // components in the process registry.
    ~EndToEndTest() override {
        for (const char* progId :
             {"QAVCommon.MessageService", "QAVCommon.ObjectFactory", "QAVCommon.ObjectCreator",
              "QAVCommon.SessionHook", "HvUlmMgr.ParamDecoder", "QAVLogMsg.Log", "QAVLangInfo.LangInfo",
              "M7ResLoader.Loader", "QAVFrmRes.FrmResLoader", "QAVMIRDLogin.clsLogin", "QAVLogin.NoUILogin",
              "QAVMSystem.System", "QAVNetControl.Mutex", "QAVSvrmgr.clsAct", "QAVVBF.HVF"})
            com::Registry::Process().Unregister(progId);
    }

    // The command line another product writes: the parameters sealed with the installation's key.
    void PassThrough(const std::string& user, const std::string& password) {
        // The plain list "Username=...;AcctID=...;Passwd=...;" is sealed, and the command line
        // becomes "ULMParams=<sealed>;AlgID=<algorithm>".
        std::string list =
            "Username=" + user + ";AcctID=" + std::to_string(demo_.Id()) + ";Passwd=" + password + ";";
        forms::SetCommandLine("ULMParams=" + suite::ulm::EncodeParams(list, suite::ulm::kSealed) +
                              ";AlgID=" + std::to_string(suite::ulm::kSealed));
    }
    // Reads a value of the saved account context under HVReg, the station LEDGER-PC and the demo
    // set's id.
    std::optional<std::string> Context(const char* value) const {
        return win32::ProcessRegistry().GetValue(
            "HKEY_CURRENT_USER\\SoftWare\\HalVex\\HVReg\\LEDGER-PC\\" + std::to_string(demo_.Id()) + "\\",
            value);
    }

    qavtest::DemoAccountSet demo_;
    std::shared_ptr<FakeMainWindow> mainWindow_ = std::make_shared<FakeMainWindow>();
};

TEST_F(EndToEndTest, PassThroughLoginStartsTheConsoleInTheDemoAccountSet) {
    PassThrough("Administrator", qavtest::kDemoAdminPassword);
    auto& state = startup::Process();
    // Checks made while the main window is showing: start-up not yet finished, the user logged in
    // and the local connection already open.
    mainWindow_->onShow = [&] {
        EXPECT_FALSE(state.g_bStarted);
        EXPECT_EQ(MMTS::GetLoginUserName(), "Administrator");
        ASSERT_TRUE(state.g_cnLocal);
        EXPECT_EQ(state.g_cnLocal->State(), ado::adStateOpen);
    };

    MdlMain::Main();

    EXPECT_TRUE(Script().Boxes().empty());
    EXPECT_EQ(mainWindow_->shown, 1);
    EXPECT_TRUE(state.g_bStarted);
    EXPECT_TRUE(state.g_bUlmLogin);
    EXPECT_EQ(state.g_lAcctID, demo_.Id());

    // The login context published for the suite's components.
    EXPECT_EQ(Prop("AcctID"), vb::Variant(demo_.Id()));
    EXPECT_EQ(Prop("AcctName"), vb::Variant("演示账套"));
    EXPECT_TRUE(MMTS::IsLogStatus2());
    EXPECT_EQ(Prop("UsedInMirdRpt"), vb::Variant(vb::Integer(1)));
    EXPECT_EQ(Prop("MachineName"), vb::Variant("LEDGER-PC"));
    // The published QAVLogin property is the same object as the login helper.
    EXPECT_EQ(Prop("QAVLogin")->asObject(), com::Object(MMTS::GetLoginHelper()).ptr());
    const std::string props = MMTS::GetPropsString();
    EXPECT_EQ(modFunction::GetPropPart(props, 0), demo_.Set().connectionString);
    EXPECT_EQ(MMTS::GetKeyValue(props, "UserName", ";"), "Administrator");
    EXPECT_EQ(MMTS::GetKeyValue(props, "SubID", ";"), "super");
    EXPECT_EQ(MMTS::GetKeyValue(props, "UUID", ";"), vb::CStr(*Prop("UUID")));

    // The account context the other components read, its password used once and gone.
    EXPECT_EQ(Context("UserName"), "Administrator");
    EXPECT_EQ(Context("cAcctName"), "演示账套");
    EXPECT_EQ(Context("cDatabaseName"), std::to_string(demo_.Id()));
    EXPECT_EQ(Context("MServer"), "LEDGER-PC");
    // The password is removed from the saved context after the login has used it.
    EXPECT_EQ(Context("Password"), std::nullopt);
    EXPECT_EQ(win32::ProcessRegistry().GetValue("HKEY_LOCAL_MACHINE\\SOFTWARE\\Halvex\\GRN\\HVESC", "Setup"),
              "0");

    // The session reaches the account set: its database, its settings and a task lock under this station.
    ASSERT_TRUE(modFunction::OpenMainConnection());
    EXPECT_TRUE(modFunction::IsArApInitialized());
    com::Object helper(MMTS::GetShareProp("QAVLogin"));
    int32_t task = vb::CLng(helper.call("TaskExec", 3, "F01", "", vb::Integer(1)));
    ASSERT_GT(task, 0);
    auto locks = suite::netcontrol::Mutex::Locks(props);
    ASSERT_EQ(locks.size(), 1u);
    EXPECT_EQ(locks[0].station, "LEDGER-PC");
    EXPECT_EQ(locks[0].userName, "Administrator");
    EXPECT_EQ(helper.call("CommitTask", task), vb::Variant(true));
    EXPECT_TRUE(suite::netcontrol::Mutex::Locks(props).empty());
}

TEST_F(EndToEndTest, PassThroughWithAWrongPasswordEndsTheProgramAfterSayingWhy) {
    PassThrough("Administrator", "wrong");
    // The failure is shown in a box answered OK; Main then ends the program with an EndProgram
    // exception.
    Script().Answer(forms::vbOK, "自动登录账套失败：用户名或密码错误");

    EXPECT_THROW(MdlMain::Main(), forms::EndProgram);

    EXPECT_EQ(mainWindow_->shown, 0);
    EXPECT_FALSE(startup::Process().g_bStarted);
    // Nothing is published as UserName, the window is never shown, but the context record keeps
    // the user name and has no password.
    EXPECT_FALSE(Prop("UserName"));
    EXPECT_EQ(Context("UserName"), "Administrator");
    EXPECT_EQ(Context("Password"), std::nullopt);
}

}  // namespace
}  // namespace startuptest
