// The login components as the console calls them: the dialog, the pass-through login and the silent login.
#include <cstdlib>

#include "../common/ServerAccountSet.h"
#include "LoginTestSupport.h"
#include "com/Registry.h"
#include "forms/Form.h"
#include "forms/Picture.h"
#include "runtime/Conversion.h"
#include "suite/catalog/Catalogue.h"
#include "suite/common/Session.h"
#include "suite/frmres/FrmResLoader.h"
#include "suite/language/Loader.h"
#include "suite/login/AccountContext.h"
#include "suite/login/clsLogin.h"
#include "suite/login/frmLogin.h"
#include "win32/Settings.h"

namespace suite::login::test {
namespace {

using forms::Script;
using vb::Variant;

// Builds on LoginTest (demo account set, fresh runtime) and adds a registry holding the login
// components.
class LoginComponentsTest : public LoginTest {
protected:
    LoginComponentsTest() { Register(registry_); }

    com::Object New(const char* progId) const { return registry_.Create(progId); }
    // The console's call: Login("super", "主控台", cancelled).
    Variant CallLogin(com::Object& login, Variant& cancelled) {
        // cancelled goes in by reference, so Login can set it; the tests read it back after the
        // call.
        return login.call("Login", "super", "主控台", com::ByRef(cancelled));
    }
    // Sets both text boxes directly, without clicking; the caller decides which button is pressed.
    static void Type(frmLogin& f, const std::string& user, const std::string& password) {
        f.txtUser.SetText(user);
        f.txtPassword.SetText(password);
    }
    // Stores a pass-through context under the key for machine "ACCT-PC" and the demo set.
    // LoginStraight reads it from there. The password must already be scrambled; the fixture's
    // name "acct-pc" shows up upper-cased here, just as in MachineName.
    void SaveContext(const std::string& user, const std::string& scrambledPassword) {
        const std::string key = AccountContextKey("ACCT-PC", demo_.Id());
        win32::ProcessRegistry().SetValue(key, "UserName", user);
        win32::ProcessRegistry().SetValue(key, "Password", scrambledPassword);
    }

    com::Registry registry_;
};

// The queued answer is for the refusal box. The first OK fails and the dialog stays open; the
// second, with the right password, closes it. Login then returns -1. The box count of one proves
// the successful try showed no message.
TEST_F(LoginComponentsTest, AWrongPasswordIsRefusedAndMayBeRetried) {
    com::Object login = New("QAVMIRDLogin.clsLogin");
    Script().Answer(forms::vbOK, "用户名或密码错误");
    Script().OnModal("frmLogin", [](forms::Form& form) {
        auto& f = static_cast<frmLogin&>(form);
        // The title ends with the second argument given to Login.
        EXPECT_EQ(f.Caption(), "系统登录 - 主控台");
        EXPECT_EQ(f.cboAcct.ListCount(), 1);
        EXPECT_EQ(f.cboAcct.Text(), "001 - 演示账套");
        Type(f, "李秀兰", "wrong");
        EXPECT_EQ(f.txtPassword.DisplayText(), "*****");  // never shown in the clear
        f.cmdOK.Click();
        ASSERT_TRUE(f.Visible());               // still asking
        EXPECT_EQ(f.txtPassword.Text(), "");    // the wrong password is gone
        EXPECT_EQ(f.txtUser.Text(), "李秀兰");  // the user name stays
        f.txtPassword.SetText(qavtest::kDemoUserPassword);
        f.cmdOK.Click();
        EXPECT_FALSE(f.Visible());
        EXPECT_EQ(f.txtPassword.Text(), "");
    });
    Variant cancelled = false;
    EXPECT_EQ(CallLogin(login, cancelled), Variant(-1));
    EXPECT_EQ(cancelled, Variant(false));
    ASSERT_EQ(Script().Boxes().size(), 1u);
    EXPECT_EQ(Script().Boxes()[0].icon, forms::vbExclamation);
    EXPECT_EQ(Script().Boxes()[0].title, "翎川提示");

    // Every property the console publishes after the login.
    EXPECT_EQ(login.get("UserName"), Variant("李秀兰"));
    // LogStatus is 1 after the dialog, 2 after LoginStraight, and 0 after a refused LoginStraight.
    EXPECT_EQ(login.get("LogStatus"), Variant(1));
    EXPECT_EQ(login.get("AcctName"), Variant("演示账套"));
    EXPECT_EQ(login.get("AcctType"), Variant("1"));
    EXPECT_EQ(login.get("SetupType"), Variant("1"));
    EXPECT_EQ(login.get("AcctID"), Variant(demo_.Id()));
    EXPECT_EQ(login.get("MachineName"), Variant("ACCT-PC"));
    EXPECT_EQ(login.get("IP"), Variant(win32::GetLocalAddress()));
    // PropsString carries the same UUID as the property and the demo set's own connection string.
    const std::string props = vb::CStr(login.get("PropsString"));
    EXPECT_EQ(common::PropsItem(props, "UUID"), vb::CStr(login.get("UUID")));
    EXPECT_EQ(common::PropsItem(props, "ConnectString"), demo_.Set().connectionString);
}

// The dialog pre-selects the set saved as LastAcctID and fills in the saved LastUser. The second
// set is listed at index 1, yet the selected item's data is the demo id. So the choice follows the
// saved setting, not the list order. After a login, LastUser holds the new name.
TEST_F(LoginComponentsTest, TheDialogOffersTheLastAccountSetAndUserAgain) {
    catalog::Catalogue::Open().Register(
        {"002", "第二账套", "", "QAVDEMO002", demo_.Set().databaseFile.parent_path() / "second.db"});
    win32::SaveSetting(kSettingsApp, kSettingsSection, "LastAcctID", std::to_string(demo_.Id()));
    win32::SaveSetting(kSettingsApp, kSettingsSection, "LastUser", "Administrator");
    com::Object login = New("QAVMIRDLogin.clsLogin");
    Script().OnModal("frmLogin", [&](forms::Form& form) {
        auto& f = static_cast<frmLogin&>(form);
        EXPECT_EQ(f.cboAcct.ListCount(), 2);
        EXPECT_EQ(f.cboAcct.List(1), "002 - 第二账套");
        EXPECT_EQ(f.cboAcct.ItemData(f.cboAcct.ListIndex()), demo_.Id());
        EXPECT_EQ(f.txtUser.Text(), "Administrator");
        f.txtUser.SetText("张伟");
        f.txtPassword.SetText(qavtest::kDemoUserPassword);
        f.cmdOK.Click();
    });
    Variant cancelled = false;
    ASSERT_EQ(CallLogin(login, cancelled), Variant(-1));
    EXPECT_EQ(win32::GetSetting(kSettingsApp, kSettingsSection, "LastUser"), "张伟");
}

// Cancel and the close box (vbFormControlMenu) end the same way: 0, cancelled set to true, and an
// empty PropsString. After both rounds no form is still loaded.
TEST_F(LoginComponentsTest, CancelOrTheCloseBoxFailsTheLogin) {
    for (bool closeBox : {false, true}) {
        com::Object login = New("QAVMIRDLogin.clsLogin");
        Script().OnModal("frmLogin", [closeBox](forms::Form& form) {
            auto& f = static_cast<frmLogin&>(form);
            Type(f, "李秀兰", qavtest::kDemoUserPassword);
            if (closeBox)
                f.Unload(forms::vbFormControlMenu);
            else
                f.cmdCancel.Click();
        });
        Variant cancelled = false;
        EXPECT_EQ(CallLogin(login, cancelled), Variant(0)) << closeBox;
        EXPECT_EQ(cancelled, Variant(true)) << closeBox;
        EXPECT_EQ(login.get("PropsString"), Variant("")) << closeBox;
    }
    EXPECT_TRUE(forms::TheRuntime().Forms().empty());
}

// With no set to offer, Login shows a box and returns 0 but leaves cancelled false. That is how a
// caller tells it apart from the user cancelling.
TEST_F(LoginComponentsTest, WithoutAnyAccountSetTheDialogIsNotShown) {
    catalog::Catalogue::Open().Remove(demo_.Id());
    com::Object login = New("QAVMIRDLogin.clsLogin");
    Script().Answer(forms::vbOK, "没有可以登录的账套");
    Variant cancelled = false;
    EXPECT_EQ(CallLogin(login, cancelled), Variant(0));
    EXPECT_EQ(cancelled, Variant(false));
    EXPECT_TRUE(Script().ModalForms().empty());
}

// In remote session 3 the context key names the machine as "ACCT-PC[3]". A successful pass-through
// login deletes the stored password but keeps the user name. The first argument ends up as SubID
// in the context.
TEST_F(LoginComponentsTest, LoginStraightUsesTheStationsContextOnceAndForgetsItsPassword) {
    win32::System().remoteSession = true;
    win32::System().sessionId = 3;
    const std::string key = AccountContextKey("ACCT-PC[3]", demo_.Id());
    win32::ProcessRegistry().SetValue(key, "UserName", "李秀兰");
    win32::ProcessRegistry().SetValue(key, "Password", Scramble(qavtest::kDemoUserPassword));
    com::Object login = New("QAVMIRDLogin.clsLogin");
    Variant id = demo_.Id();
    EXPECT_EQ(login.call("LoginStraight", "super", "主控台", com::ByRef(id)), Variant(true));
    EXPECT_EQ(login.get("LogStatus"), Variant(2));
    EXPECT_EQ(login.get("UserName"), Variant("李秀兰"));
    EXPECT_EQ(common::PropsItem(vb::CStr(login.get("PropsString")), "SubID"), "super");
    EXPECT_EQ(win32::ProcessRegistry().GetValue(key, "Password"), std::nullopt);
    EXPECT_EQ(win32::ProcessRegistry().GetValue(key, "UserName"), "李秀兰");

    // Used once: a second pass-through login finds no password and is refused.
    Script().Answer(forms::vbOK, "自动登录账套失败：用户名或密码错误");
    EXPECT_EQ(New("QAVMIRDLogin.clsLogin").call("LoginStraight", "super", "主控台", com::ByRef(id)),
              Variant(false));
}

// Three refusals in turn. First, no context at all. Second, a stored password that does not
// unscramble, which gets the same "not found" text. Third, a password that unscrambles but is
// wrong: this gets the wrong-password text with a vbCritical icon and LogStatus 0.
TEST_F(LoginComponentsTest, LoginStraightRefusalsAreExplained) {
    com::Object login = New("QAVMIRDLogin.clsLogin");
    Variant id = demo_.Id();
    Script().Answer(forms::vbOK, "没有找到自动登录账套所需的登录信息");
    EXPECT_EQ(login.call("LoginStraight", "super", "主控台", com::ByRef(id)), Variant(false));

    SaveContext("李秀兰", "not a scramble");
    Script().Answer(forms::vbOK, "没有找到自动登录账套所需的登录信息");
    EXPECT_EQ(login.call("LoginStraight", "super", "主控台", com::ByRef(id)), Variant(false));

    SaveContext("李秀兰", Scramble("guess"));
    Script().Answer(forms::vbOK, "用户名或密码错误");
    EXPECT_EQ(login.call("LoginStraight", "super", "主控台", com::ByRef(id)), Variant(false));
    EXPECT_EQ(login.get("LogStatus"), Variant(0));
    EXPECT_EQ(Script().Boxes().back().icon, forms::vbCritical);
}

// Return codes of NoUILogin: -3 for a wrong password (with AcctClosed 1 and ErrorText set), -1 for
// an id that is not a number, and 1 for success. The id is also accepted as decimal text. No
// message box is shown in any case.
TEST_F(LoginComponentsTest, SilentLoginMakesTheSameChecksWithoutAWord) {
    com::Object login = New("QAVLogin.NoUILogin");
    EXPECT_EQ(login.call("Login", "super", "", demo_.Id(), "李秀兰", "wrong"), Variant(-3));
    EXPECT_EQ(login.get("AcctClosed"), Variant(1));
    EXPECT_EQ(login.get("PropsString"), Variant(""));
    EXPECT_EQ(login.get("ErrorText"), Variant("用户名或密码错误，请重新输入。"));
    EXPECT_EQ(login.call("Login", "super", "", "no id", "李秀兰", qavtest::kDemoUserPassword), Variant(-1));

    // The client's dictionary may carry the id as text.
    EXPECT_EQ(
        login.call("Login", "super", "", std::to_string(demo_.Id()), "李秀兰", qavtest::kDemoUserPassword),
        Variant(1));
    EXPECT_EQ(login.get("AcctClosed"), Variant(0));
    EXPECT_EQ(login.get("AcctName"), Variant("演示账套"));
    EXPECT_EQ(common::PropsItem(vb::CStr(login.get("PropsString")), "UserName"), "李秀兰");
    EXPECT_TRUE(Script().Boxes().empty());
}

// The server set is picked through its ItemData. The login then works as for a file set, and its
// context gives a PostgreSQL connection string.
TEST_F(LoginComponentsTest, ASetOnAServerIsEnteredAsAFileIsAndItsContextNamesTheServerOnly) {
    const qavtest::ServerAccountSet server;  // registered beside the demo file set
    com::Object login = New("QAVMIRDLogin.clsLogin");
    Script().OnModal("frmLogin", [&](forms::Form& form) {
        auto& f = static_cast<frmLogin&>(form);
        ASSERT_EQ(f.cboAcct.ListCount(), 2);
        for (int i = 0; i < f.cboAcct.ListCount(); ++i)
            if (f.cboAcct.ItemData(i) == server.Id()) f.cboAcct.SetListIndex(i);
        EXPECT_EQ(f.cboAcct.Text(), "101 - 服务器账套");
        Type(f, "李秀兰", qavtest::kDemoUserPassword);
        f.cmdOK.Click();
    });
    Variant cancelled = false;
    ASSERT_EQ(CallLogin(login, cancelled), Variant(-1));
    EXPECT_EQ(login.get("AcctID"), Variant(server.Id()));
    EXPECT_EQ(login.get("AcctName"), Variant("服务器账套"));
    EXPECT_EQ(login.get("CompanyName"), Variant("服务器公司"));
    const std::string props = vb::CStr(login.get("PropsString"));
    EXPECT_EQ(common::PropsItem(props, "ConnectString"), server.Set().connectionString);
    EXPECT_EQ(common::PropsItem(props, "ConnectString")->rfind("Provider=PostgreSQL;Data Source=/", 0), 0u);
    // find is case-sensitive, so these checks cover exactly these spellings and the user's own
    // password.
    for (const char* secret : {"Password", "Pwd", qavtest::kDemoUserPassword.c_str()})
        EXPECT_EQ(props.find(secret), std::string::npos) << secret;
    // What every component does with the context: open the account set from it.
    auto db = common::OpenAccountDatabase(props);
    EXPECT_EQ(db->Execute("SELECT FName FROM t_User WHERE FUserID = 2")->Fields()[0].Value(),
              Variant("李秀兰"));

    // The silent login returns the same -3 and 1 codes for the server set as for the demo set.
    com::Object silent = New("QAVLogin.NoUILogin");
    EXPECT_EQ(silent.call("Login", "super", "", server.Id(), "李秀兰", "wrong"), Variant(-3));
    EXPECT_EQ(silent.call("Login", "super", "", server.Id(), "李秀兰", qavtest::kDemoUserPassword),
              Variant(1));
    EXPECT_EQ(common::PropsItem(vb::CStr(silent.get("PropsString")), "ConnectString"),
              server.Set().connectionString);
}

TEST_F(LoginComponentsTest, UnderEnglishTheDialogAndEveryRefusalAreTranslatedWhole) {
    // QAV_RESOURCES takes precedence. Otherwise the resources folder four levels above this source
    // file is used.
    const char* root = std::getenv("QAV_RESOURCES");
    forms::SetResourceDir(
        root ? std::filesystem::path(root)
             : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() /
                   "resources");
    // The language and form-resource components go into the registry shared by the whole process,
    // where the login components look up the current language.
    com::Registry& process = com::Registry::Process();
    suite::language::Register(process);
    suite::frmres::Register(process);
    com::CreateObject("QAVLangInfo.LangInfo").put("CurrentLanguage", "en");

    com::Object login = New("QAVMIRDLogin.clsLogin");
    Script().Answer(forms::vbOK, "Wrong user name or password. Please enter them again.");
    Script().OnModal("frmLogin", [](forms::Form& form) {
        auto& f = static_cast<frmLogin&>(form);
        EXPECT_EQ(f.Caption(), "System Login - Console");
        EXPECT_EQ(f.lblPassword.Caption(), "&Password:");
        Type(f, "李秀兰", "wrong");
        f.cmdOK.Click();
        f.cmdCancel.Click();
    });
    Variant cancelled = false;
    EXPECT_EQ(CallLogin(login, cancelled), Variant(0));

    // A refusal that carries the underlying error: the reason is translated, the error's text follows.
    SaveContext("李秀兰", Scramble(qavtest::kDemoUserPassword));
    // With the database file removed, the context unscrambles correctly, but opening the set
    // fails.
    std::filesystem::remove(demo_.Set().databaseFile);
    Script().Answer(forms::vbOK, "The automatic login failed: Cannot open the account set's database: ");
    Variant id = demo_.Id();
    EXPECT_EQ(New("QAVMIRDLogin.clsLogin").call("LoginStraight", "super", "主控台", com::ByRef(id)),
              Variant(false));

    // Removes the process-wide registrations made above so later tests do not run under English.
    for (const char* progId : {"QAVLangInfo.LangInfo", "M7ResLoader.Loader", "QAVFrmRes.FrmResLoader"})
        process.Unregister(progId);
}

}  // namespace
}  // namespace suite::login::test
