// Workstation names, login-context items and the account database named by a login context.
#include <gtest/gtest.h>

#include "DemoAccountSet.h"
#include "suite/common/Session.h"
#include "support/ErrorOf.h"
#include "win32/System.h"

namespace common {
namespace {

class SessionTest : public ::testing::Test {
protected:
    SessionTest() { win32::ResetSystemFacts(); }
    ~SessionTest() override { win32::ResetSystemFacts(); }
};

TEST_F(SessionTest, StationCarriesTheRemoteSessionId) {
    win32::System().computerName = "acct-pc";
    EXPECT_EQ(MachineName(), "ACCT-PC");
    EXPECT_EQ(StationName(), "ACCT-PC");
    win32::System().remoteSession = true;
    win32::System().sessionId = 3;
    EXPECT_EQ(StationName(), "ACCT-PC[3]");
    EXPECT_EQ(MachineName(), "ACCT-PC");
}

TEST_F(SessionTest, PropsItemsKeepTheBracedConnectionStringWhole) {
    const std::string props =
        "ConnectString={Provider=SQLOLEDB.1;Data Source=/a/b.db;Initial Catalog=DB1};UserName=张伟;userid=3;"
        "SubID=;";
    EXPECT_EQ(PropsItem(props, "connectstring"),
              "Provider=SQLOLEDB.1;Data Source=/a/b.db;Initial Catalog=DB1");
    EXPECT_EQ(PropsItem(props, "UserName"), "张伟");
    EXPECT_EQ(PropsItem(props, "UserID"), "3");
    EXPECT_EQ(PropsItem(props, "SubID"), "");
    EXPECT_EQ(PropsItem(props, "UUID"), std::nullopt);
}

TEST_F(SessionTest, AccountDatabaseOpensFromTheContextAndReadsSettings) {
    qavtest::DemoAccountSet demo;
    auto db = OpenAccountDatabase(demo.PropsString());
    EXPECT_EQ(ProfileValue(*db, "general", "AcctName"), "演示账套");  // keys without regard to case
    EXPECT_EQ(ProfileValue(*db, "ARAP", "Nothing"), std::nullopt);
    // A value that would end the statement if it were joined into the text is only a value here.
    EXPECT_EQ(ProfileValue(*db, "ARAP' OR '1'='1", "Closed"), std::nullopt);

    EXPECT_EQ(qavtest::ErrorOf([] { OpenAccountDatabase("UserName=x;"); }).Number(), kNoAccountDatabase);
    EXPECT_NE(qavtest::ErrorOf([] {
                  OpenAccountDatabase("ConnectString={Provider=SQLOLEDB.1;Data Source=/no/such.db};");
              }).Number(),
              0);
}

}  // namespace
}  // namespace common
