// The account context of a pass-through login, the station and server names, and the password scrambler.
#include <fstream>

#include "startup/MCrypt.h"
#include "startup/MdlMain.h"
#include "startup/StartupFixture.h"

namespace startuptest {
namespace {

class AccountContextTest : public StartupTest {
protected:
    // Both helpers work on the process's registry, where the code under test writes the account
    // context.
    static std::optional<std::string> Value(const std::string& key, const char* name) {
        return win32::ProcessRegistry().GetValue(key, name);
    }
    static void Set(const std::string& key, const char* name, const std::string& value) {
        win32::ProcessRegistry().SetValue(key, name, value);
    }
};

TEST_F(AccountContextTest, ScramblerTakesCodesFromBothEndsTwice) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Cases are empty text, plain ASCII, a two-byte character in code page 936 and a one-character
    // string; for "pa55" only the length is fixed.
    for (const Case& c :
         {Case{"", ""}, Case{"abc", "323636333136"}, Case{"中", "30444436"},  // 中 is D6D0 in 936
          Case{"\x05", "35"}}) {                                              // one character: "5"
        EXPECT_EQ(MCrypt::EncryptString(c.text), c.expected) << c.text;
    }
    EXPECT_EQ(MCrypt::EncryptString("pa55").size(), 16u);
}

TEST_F(AccountContextTest, ScramblerFailureIsReportedAndGivesNothing) {
    // An ANSI code page that does not exist makes the conversion fail; the scrambler reports it
    // once and returns an empty string.
    win32::System().ansiCodePage = 4;  // no such code page
    Script().Answer(forms::vbOK);
    EXPECT_EQ(MCrypt::EncryptString("abc"), "");
    EXPECT_EQ(common::MessageService::Instance()->Reports().size(), 1u);
}

TEST_F(AccountContextTest, RecordGoesUnderTheRemoteStationsKeyWithEveryValue) {
    // In a remote session the station name gets the session id in brackets, "LEDGER-PC[3]", while
    // the machine name stays bare.
    win32::System().remoteSession = true;
    win32::System().sessionId = 3;
    qavtest::FakeComponent act("QAVSvrmgr.clsAct");
    act->Returns("GetAccountName", "演示账套");
    EXPECT_EQ(MdlMain::GetStationName(), "LEDGER-PC[3]");
    EXPECT_EQ(MdlMain::GetMachineName(), "LEDGER-PC");

    MdlMain::SaveAccountContext("张三", "12", "pw7");

    // The record key is HVReg, the station name, then the database name, here "12"; the account
    // name is asked for with that same database name.
    const std::string key = "HKEY_CURRENT_USER\\SoftWare\\HalVex\\HVReg\\LEDGER-PC[3]\\12\\";
    EXPECT_EQ(act->CallsTo("GetAccountName").at(0).args, std::vector<vb::Variant>{"12"});
    struct Expected {
        const char* name;
        std::string value;
    };
    for (const Expected& e :
         {Expected{"AcctTypeID", "-1"}, Expected{"cAcctName", "演示账套"}, Expected{"SubID", "super"},
          Expected{"cDatabaseName", "12"}, Expected{"optLog", "False"}, Expected{"cWorkStation", "LEDGER-PC"},
          Expected{"MServer", "LEDGER-PC"}, Expected{"UserName", "张三"},
          Expected{"Password", MCrypt::EncryptString("pw7")}, Expected{"LogStatus", "2"},
          Expected{"AcctClosed", "1"}}) {
        EXPECT_EQ(Value(key, e.name), e.value) << e.name;
    }
}

TEST_F(AccountContextTest, MissingAccountComponentAndEmptyStationStillWriteTheRecord) {
    win32::System().computerName = "";
    // With an empty computer name the station segment and trailing backslash drop out, so the key
    // ends in "\12"; without the account component cAcctName is empty and no box appears.
    MdlMain::SaveAccountContext("张三", "12", "");
    const std::string key = "HKEY_CURRENT_USER\\SoftWare\\HalVex\\HVReg\\12";
    EXPECT_EQ(Value(key, "cAcctName"), "");
    EXPECT_EQ(Value(key, "Password"), "");
    EXPECT_EQ(Value(key, "UserName"), "张三");
    EXPECT_TRUE(Script().Boxes().empty());
}

TEST_F(AccountContextTest, ServerNameComesFromTheClassRegistrationOrTheSavedContext) {
    const std::string hvreg = "HKEY_CURRENT_USER\\SoftWare\\HalVex\\HVReg\\LEDGER-PC\\";
    // No class registration: the saved context's server, unless blank.
    EXPECT_EQ(MdlMain::GetServerName("QAVSvrmgr.clsAct"), "LEDGER-PC");
    Set(hvreg, "MServer", "  ");
    EXPECT_EQ(MdlMain::GetServerName("QAVSvrmgr.clsAct"), "LEDGER-PC");
    Set(hvreg, "MServer", "dbhost");
    EXPECT_EQ(MdlMain::GetServerName("QAVSvrmgr.clsAct"), "dbhost");

    // A class without an AppID entry runs here.
    Set("HKEY_CLASSES_ROOT\\QAVSvrmgr.clsAct\\Clsid", "", "{C1}");
    EXPECT_EQ(MdlMain::GetServerName("QAVSvrmgr.clsAct"), "LEDGER-PC");

    Set("HKEY_CLASSES_ROOT\\AppID\\{C1}", "RemoteServerName", "appsrv");
    EXPECT_EQ(MdlMain::GetServerName("QAVSvrmgr.clsAct"), "APPSRV");

    // A local server that exists wins over the remote name.
    auto server = home_.path() / "svrmgr";
    // The file must really exist; a LocalServer32 path alone is not enough for the local machine
    // to win.
    std::ofstream(server) << "#!/bin/sh\n";
    Set("HKEY_CLASSES_ROOT\\CLSID\\{C1}\\LocalServer32", "", server.string());
    EXPECT_EQ(MdlMain::GetServerName("QAVSvrmgr.clsAct"), "LEDGER-PC");
}

}  // namespace
}  // namespace startuptest
