// Logins and the login context: pass-through parameters, the dialog, the silent login, snapshot and restore.
#include "forms/Runtime.h"
#include "startup/HVLoginHelper.h"
#include "startup/MCrypt.h"
#include "startup/MMTS.h"
#include "startup/MdlMain.h"
#include "startup/StartupFixture.h"
#include "suite/ulm/ParamDecoder.h"

namespace startuptest {
namespace {

// The registry key that a pass-through login writes under: machine LEDGER-PC, account 12.
constexpr const char* kAccountKey = "HKEY_CURRENT_USER\\SoftWare\\HalVex\\HVReg\\LEDGER-PC\\12\\";

class LoginTest : public StartupTest {
protected:
    // Registers the decoder and scripts the login component to succeed for account 12; the
    // destructor removes the registration again.
    LoginTest() {
        suite::ulm::Register();
        ScriptSuccessfulLogin(*login_, 12);
    }
    ~LoginTest() override { com::Registry::Process().Unregister("HvUlmMgr.ParamDecoder"); }

    // Builds "ULMParams=<encoded list>;AlgID=<n>", the form the command-line reader expects, with
    // base64 by default.
    static std::string Params(const std::string& list, int32_t algorithm = suite::ulm::kBase64) {
        return "ULMParams=" + suite::ulm::EncodeParams(list, algorithm) +
               ";AlgID=" + std::to_string(algorithm);
    }
    // Reads a value saved under kAccountKey; empty when nothing was written.
    static std::optional<std::string> Saved(const char* value) {
        return win32::ProcessRegistry().GetValue(kAccountKey, value);
    }

    qavtest::FakeComponent login_{"QAVMIRDLogin.clsLogin"};
};

TEST_F(LoginTest, PassThroughParametersEnterTheAccountSetOnceThenReLoginShowsTheDialog) {
    forms::SetCommandLine(Params("Username=张三;AcctID=12;Passwd=pw7;"));
    ASSERT_TRUE(MMTS::DoLogin(true, false));

    // The parameters lead to LoginStraight with the account from the list, and the dialog is not
    // shown.
    EXPECT_EQ(login_->CalledMembers().front(), "LoginStraight");
    EXPECT_EQ(login_->CallsTo("LoginStraight").at(0).args, (std::vector<vb::Variant>{"super", "主控台", 12}));
    EXPECT_TRUE(login_->CallsTo("Login").empty());
    EXPECT_TRUE(startup::Process().g_bUlmLogin);
    EXPECT_EQ(Saved("UserName"), "张三");
    // The password is saved encrypted, while the user name and account are saved as plain text.
    EXPECT_EQ(Saved("Password"), MCrypt::EncryptString("pw7"));
    EXPECT_EQ(Saved("cDatabaseName"), "12");
    EXPECT_EQ(Prop("AcctID"), vb::Variant(12));

    // The re-login uses the dialog; LoginStraight is not called a second time, so the parameters
    // are used only once.
    ASSERT_TRUE(MMTS::DoLogin(true, true));
    EXPECT_EQ(login_->CallsTo("Login").size(), 1u);
    EXPECT_EQ(login_->CallsTo("LoginStraight").size(), 1u);
}

TEST_F(LoginTest, PassThroughThatFailsToLogInFailsTheLogin) {
    forms::SetCommandLine(Params("Username=张三;AcctID=12;"));
    // A failing LoginStraight makes DoLogin fail without falling back to the dialog, and nothing
    // is published.
    login_->Returns("LoginStraight", false);
    EXPECT_FALSE(MMTS::DoLogin(true, false));
    EXPECT_TRUE(login_->CallsTo("Login").empty());
    EXPECT_FALSE(Prop("UserName"));
}

TEST_F(LoginTest, CommandLinesAreReadWithExactKeysAndQuotesAround) {
    const std::string b64 =
        suite::ulm::EncodeParams("Username=张三;AcctID=12;Passwd=pw7", suite::ulm::kBase64);
    struct Case {
        std::string command;
        bool found;
        int32_t acctID;
    };
    for (const Case& c : {
             // Quotes around the whole line and either order of keys are accepted; a lower-case
             // key, a missing AlgID, an empty or undecodable value, and a list without a user name
             // or account fail; a non-numeric AcctID is still found and gives 0; an AlgID of
             // "zero" still decodes a list encoded with algorithm 0, giving 5.
             Case{"\"ULMParams=" + b64 + ";AlgID=1\"", true, 12},
             Case{"AlgID=1;ULMParams=" + b64, true, 12},
             Case{"ulmparams=" + b64 + ";AlgID=1", false, 0},
             Case{"ULMParams=" + b64, false, 0},
             Case{"ULMParams=;AlgID=1", false, 0},
             Case{"ULMParams=@@@;AlgID=1", false, 0},  // does not decode
             Case{Params("Username=张三;AcctID=abc;"), true, 0},
             Case{"ULMParams=" + suite::ulm::EncodeParams("Username=张三;AcctID=5;", 0) + ";AlgID=zero", true,
                  5},
             Case{Params("AcctID=12;Passwd=pw7;"), false, 0},
             Case{Params("Username=;AcctID=12;"), false, 0},
             Case{Params("Username=张三;Passwd=pw7;"), false, 0},
         }) {
        SCOPED_TRACE(c.command);
        forms::SetCommandLine(c.command);
        // Starts at -1, and the value is compared only when the parameters were found.
        int32_t acctID = -1;
        EXPECT_EQ(MdlMain::LoginFromUlmParams(acctID), c.found);
        if (c.found) {
            EXPECT_EQ(acctID, c.acctID);
        }
    }
}

TEST_F(LoginTest, DecodedListWithoutPasswordSavesAnEmptyPassword) {
    forms::SetCommandLine(Params("Username=张三;AcctID=12;"));
    int32_t acctID = 0;
    ASSERT_TRUE(MdlMain::LoginFromUlmParams(acctID));
    // A missing password is saved as an empty string.
    EXPECT_EQ(Saved("Password"), "");
    EXPECT_EQ(Saved("UserName"), "张三");
}

TEST_F(LoginTest, UnregisteredDecoderIsReportedAndTheDialogIsShown) {
    com::Registry::Process().Unregister("HvUlmMgr.ParamDecoder");
    forms::SetCommandLine(Params("Username=张三;AcctID=12;"));
    // Queues the reply to the single box the missing decoder raises.
    Script().Answer(forms::vbOK);
    ASSERT_TRUE(MMTS::DoLogin(true, false));

    ASSERT_EQ(Script().Boxes().size(), 1u);
    EXPECT_EQ(Script().Boxes()[0].prompt, "ParamDecoder组件没有注册!");
    EXPECT_EQ(Script().Boxes()[0].icon, forms::vbCritical);
    // The login still goes ahead through the dialog, and the pass-through flag stays false.
    EXPECT_EQ(login_->CallsTo("Login").size(), 1u);
    EXPECT_FALSE(startup::Process().g_bUlmLogin);
}

TEST_F(LoginTest, SuccessfulDialogPublishesTheContextOfTheLoginComponent) {
    // The component has no IP member, so IP is left unpublished while the rest of the context is
    // published.
    login_->Raises("IP", vb::Error(vb::ErrNum::NoSuchMember));
    forms::SetCommandLine("");
    ASSERT_TRUE(MMTS::DoLogin(true, false));

    EXPECT_EQ(login_->CallsTo("Login").at(0).args, (std::vector<vb::Variant>{"super", "主控台", false}));
    EXPECT_EQ(common::SessionHook::Instance()->LoginStarts(), 1);
    EXPECT_EQ(Prop("UserName"), vb::Variant("Administrator"));
    EXPECT_EQ(Prop("PropsString"), vb::Variant(kPropsString));
    EXPECT_EQ(Prop("AcctName"), vb::Variant("演示账套"));
    EXPECT_EQ(Prop("Setuptype"), vb::Variant("0"));
    EXPECT_EQ(Prop("UsedInMirdRpt"), vb::Variant(vb::Integer(1)));
    EXPECT_EQ(Prop("UUID"), vb::Variant("9f2c"));
    EXPECT_FALSE(Prop("IP"));
    EXPECT_EQ(Prop("MachineName"), vb::Variant("LEDGER-PC"));
    EXPECT_FALSE(Prop("SubID"));
    ASSERT_TRUE(Prop("QAVLogin"));
    // QAVLogin holds the same object that GetLoginHelper returns.
    EXPECT_EQ(Prop("QAVLogin")->asObject(), com::Object(MMTS::GetLoginHelper()).ptr());
    EXPECT_EQ(startup::Process().g_lAcctID, 12);

    EXPECT_EQ(MMTS::GetLoginUserName(), "Administrator");
    EXPECT_EQ(MMTS::GetAcctID(), "12");
    EXPECT_EQ(MMTS::GetAcctName(), "演示账套");
    EXPECT_FALSE(MMTS::IsLogStatus2());
    // IsLogStatus2 reads LogStatus from property set 4242 each time it is called, so setting it to
    // "2" turns the answer true.
    suite::propsmgr::PropertyTable::Process().Set(4242, "LogStatus", "2");
    EXPECT_TRUE(MMTS::IsLogStatus2());
}

TEST_F(LoginTest, NoLoginAskedOrAlreadyStartedDoesNotLogIn) {
    // Logging in is not asked for, so DoLogin fails; once the program has started, DoLogin
    // succeeds without creating the login component.
    EXPECT_FALSE(MMTS::DoLogin(false, true));
    startup::Process().g_bStarted = true;
    EXPECT_TRUE(MMTS::DoLogin(true, false));
    EXPECT_EQ(login_.Created(), 0);
    EXPECT_EQ(common::SessionHook::Instance()->LoginStarts(), 0);
}

TEST_F(LoginTest, CancelledReLoginPutsThePreviousContextBack) {
    forms::SetCommandLine("");
    ASSERT_TRUE(MMTS::DoLogin(true, false));
    // The dialog wrote part of another login before it was cancelled.
    login_->Runs("Login", [](com::Args&) -> vb::Variant {
        auto& store = suite::propsmgr::PropertyTable::Process();
        store.Set(4242, "UserName", "半途");
        store.Set(4242, "AcctID", 99);
        store.Set(4242, "QAVLogin", "not the helper");
        return 0;
    });
    // Also moves the process account away, so the restore of g_lAcctID is visible.
    startup::Process().g_lAcctID = 99;
    EXPECT_FALSE(MMTS::DoLogin(true, true));

    // The snapshot taken before the dialog is put back: user, account, helper object and process
    // account.
    EXPECT_EQ(Prop("UserName"), vb::Variant("Administrator"));
    EXPECT_EQ(Prop("AcctID"), vb::Variant(12));
    EXPECT_EQ(Prop("QAVLogin")->asObject(), com::Object(MMTS::GetLoginHelper()).ptr());
    EXPECT_EQ(startup::Process().g_lAcctID, 12);
}

TEST_F(LoginTest, SnapshotOfTooFewKeysIsNothingAndRestoresNothing) {
    auto& store = suite::propsmgr::PropertyTable::Process();
    for (const char* key :
         {"UserName", "PropsString", "LogStatus", "AcctName", "AcctType", "Setuptype", "AcctID"})
        store.Set(4242, key, "x");
    // Seven keys are not enough for a snapshot; adding UUID makes eight, and a snapshot is taken.
    EXPECT_FALSE(MMTS::SnapshotShareProps());  // seven keys
    store.Set(4242, "UUID", "u");
    auto snapshot = MMTS::SnapshotShareProps();
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->Count(), 8);

    forms::SetCommandLine("");
    login_->Returns("Login", 0);
    // After the reset only one key is set, so the failed re-login has no snapshot to restore: the
    // lone key stays and QAVLogin is not added.
    store.Reset();
    store.Set(4242, "UserName", "只此一项");
    EXPECT_FALSE(MMTS::DoLogin(true, true));
    EXPECT_EQ(Prop("UserName"), vb::Variant("只此一项"));
    EXPECT_FALSE(Prop("QAVLogin"));
}

TEST_F(LoginTest, SilentLoginPublishesWhatItReceivedEvenWhenTheComponentReportsFailure) {
    qavtest::FakeComponent silent("QAVLogin.NoUILogin");
    silent->Returns("Login", 0).Returns("AcctName", "").Returns("PropsString", "").Returns("AcctClosed", "1");
    auto dict = zpl::Dictionary::New();
    dict->Put("AcctID", 7);

    MdlMain::SilentLogin(com::Object(dict));

    // Missing user name and password go to the component as empty strings, and the account is
    // passed as given.
    EXPECT_EQ(silent->CallsTo("Login").at(0).args, (std::vector<vb::Variant>{"super", "", 7, "", ""}));
    // The silent login component was created with flags -1.
    EXPECT_EQ(common::ObjectCreator::Instance()->LastFlags(), -1);
    EXPECT_EQ(Prop("LogStatus"), vb::Variant(0));
    EXPECT_EQ(Prop("AcctID"), vb::Variant(7));
    // AcctClosed arrives as the text "1" and is published as a number; values are published even
    // though Login returned 0.
    EXPECT_EQ(Prop("AcctClosed"), vb::Variant(1));
    EXPECT_EQ(Prop("UserName"), vb::Variant(""));
    EXPECT_EQ(Prop("SubID"), vb::Variant(""));
    EXPECT_TRUE(Prop("QAVLogin"));
    // Neither UsedInMirdRpt nor IP is published by the silent login.
    EXPECT_FALSE(Prop("UsedInMirdRpt"));
    EXPECT_FALSE(Prop("IP"));
    EXPECT_EQ(startup::Process().g_lAcctID, 7);
}

TEST_F(LoginTest, SilentLoginTakesTheItemsOfItsPropsString) {
    qavtest::FakeComponent silent("QAVLogin.NoUILogin");
    silent->Returns("Login", 2)
        .Returns("AcctName", "演示账套")
        .Returns("PropsString", kPropsString)
        .Returns("AcctClosed", 0);
    auto dict = zpl::Dictionary::New();
    dict->Put("AcctID", "7");
    dict->Put("Username", "Administrator");
    dict->Put("Password", "secret");

    MdlMain::SilentLogin(com::Object(dict));

    // The account goes to Login as the text "7", yet it is published as the number 7 below.
    EXPECT_EQ(silent->CallsTo("Login").at(0).args,
              (std::vector<vb::Variant>{"super", "", "7", "Administrator", "secret"}));
    EXPECT_EQ(Prop("UserName"), vb::Variant("Administrator"));
    // AcctType, Setuptype, SubID and UUID come from the items of the returned PropsString.
    EXPECT_EQ(Prop("AcctType"), vb::Variant("1"));
    EXPECT_EQ(Prop("Setuptype"), vb::Variant("0"));
    EXPECT_EQ(Prop("SubID"), vb::Variant("super"));
    EXPECT_EQ(Prop("UUID"), vb::Variant("9f2c"));
    EXPECT_EQ(Prop("AcctID"), vb::Variant(7));
    // Login returned 2 and that became LogStatus.
    EXPECT_TRUE(MMTS::IsLogStatus2());
}

TEST_F(LoginTest, KeyValuesAreFoundWithoutRegardToCaseUpToTheirTerminator) {
    struct Case {
        std::string text, key, terminator, expected;
    };
    for (const Case& c : {
             // Keys match in any case; a value runs up to its terminator, or to the end when the
             // last item has none; with "};" the ConnectString value keeps its opening brace and
             // loses the closing one; "Data Source" is found even inside the braces; a missing key
             // or empty text gives "".
             Case{kPropsString, "UserName", ";", "Administrator"},
             Case{kPropsString, "username", ";", "Administrator"},
             Case{kPropsString, "UUID", ";", "9f2c"},
             Case{"a=1;b=2", "b", ";", "2"},  // the last item lacks its terminator
             Case{kPropsString, "Data Source", ";", "/tmp/acct.db"},
             Case{kPropsString, "ConnectString", "};",
                  "{Provider=SQLOLEDB.1;Persist Security Info=False;Data Source=/tmp/acct.db;Initial "
                  "Catalog=AIS_DEMO"},
             Case{kPropsString, "Missing", ";", ""},
             Case{"", "a", ";", ""},
         }) {
        EXPECT_EQ(MMTS::GetKeyValue(c.text, c.key, c.terminator), c.expected) << c.key << " in " << c.text;
    }
}

TEST_F(LoginTest, OfflineSyncWindowIsAskedToClose) {
    // With no window of that title, the call does nothing.
    MMTS::CloseOfflineSyncWindow();  // none open: nothing to do
    win32::WindowDesc desc;
    desc.title = "离线数据自动同步参数设置";
    win32::HWND h = win32::Windows().Create(desc);
    MMTS::CloseOfflineSyncWindow();
    // The close request is posted, so the window lives until DoEvents pumps the messages.
    EXPECT_TRUE(win32::IsWindow(h));  // posted, not sent
    forms::DoEvents();
    EXPECT_FALSE(win32::IsWindow(h));
}

}  // namespace
}  // namespace startuptest
