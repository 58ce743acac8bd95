// The system profile component hands out the account set's settings, numbers as numbers.
#include "suite/nqsbase/SystemProfile.h"

#include "../common/DemoAccountSet.h"
#include "../common/ServerAccountSet.h"
#include "../rptcore/ReportSession.h"
#include "ado/Connection.h"
#include "support/ErrorOf.h"

namespace suite::nqsbase {
namespace {

using SystemProfileTest = qavtest::ReportSession;

TEST_F(SystemProfileTest, GetProfileGivesNumbersTextsAndEmpty) {
    com::Registry registry;
    Register(registry);
    com::Object profile = registry.Create("QAVNQSBase.SystemProfile");
    console->Execute(
        "INSERT INTO t_SystemProfile (FCategory, FKey, FValue) VALUES ('Test', 'Rate', ' 2.5 ')");
    const std::pair<const char*, vb::Variant> cases[] = {
        {"StartYear", vb::Long(2025)}, {"StartPeriod", vb::Long(1)}, {"Rate", vb::Variant(2.5)},
        {"Missing", vb::Variant()},    {"Name", vb::Variant()},
    };
    for (const auto& [key, expected] : cases) {
        const char* category = std::string(key) == "Rate" ? "Test" : "IC";
        EXPECT_EQ(profile.call("GetProfile", Props(), category, key), expected) << key;
    }
    EXPECT_EQ(profile.call("GetProfile", Props(), "General", "CompanyName"),
              vb::Variant("江临恒远商贸有限公司"));
    EXPECT_NE(
        qavtest::ErrorOf([&] { profile.call("GetProfile", "UserName=x;", "IC", "StartYear"); }).Number(), 0);
}

// One object asked again and again keeps its database, never the values: a setting changed between two
// calls is read afresh, and a failed context leaves the next good one working.
TEST_F(SystemProfileTest, RepeatedCallsReadTheSettingAfresh) {
    com::Registry registry;
    Register(registry);
    com::Object profile = registry.Create("QAVNQSBase.SystemProfile");
    EXPECT_EQ(profile.call("GetProfile", Props(), "IC", "StartPeriod"), vb::Variant(vb::Long(1)));
    console->Execute("UPDATE t_SystemProfile SET FValue = '7' WHERE FCategory = 'IC' AND FKey = 'StartPeriod'");
    EXPECT_EQ(profile.call("GetProfile", Props(), "IC", "StartPeriod"), vb::Variant(vb::Long(7)));
    EXPECT_NE(
        qavtest::ErrorOf([&] { profile.call("GetProfile", "UserName=x;", "IC", "StartYear"); }).Number(), 0);
    EXPECT_EQ(profile.call("GetProfile", Props(), "IC", "StartYear"), vb::Variant(vb::Long(2025)));
}

// A set on a server whose session the server ended between two calls of one object: the next call opens
// the database again and answers, instead of failing on the lost session.
TEST(SystemProfileOnServer, ALostServerSessionIsReplaced) {
    qavtest::DemoAccountSet home;  // the catalogue the server set is registered in
    qavtest::ServerAccountSet server;
    com::Registry registry;
    Register(registry);
    com::Object profile = registry.Create("QAVNQSBase.SystemProfile");
    ado::Connection cn;
    cn.Open(server.Set().connectionString);
    cn.Execute("INSERT INTO t_SystemProfile (FCategory, FKey, FValue) VALUES ('Test', 'Days', '4')");
    EXPECT_EQ(profile.call("GetProfile", server.PropsString(), "Test", "Days"), vb::Variant(vb::Long(4)));
    qavtest::PgServer::Shared().Admin(
        "select pg_terminate_backend(pid) from pg_stat_activity where datname = '" +
        server.Set().databaseName + "' and pid <> pg_backend_pid()");
    EXPECT_EQ(profile.call("GetProfile", server.PropsString(), "Test", "Days"), vb::Variant(vb::Long(4)));
    cn.Close();
    cn.Open(server.Set().connectionString);
    cn.Execute("UPDATE t_SystemProfile SET FValue = '9' WHERE FCategory = 'Test' AND FKey = 'Days'");
    EXPECT_EQ(profile.call("GetProfile", server.PropsString(), "Test", "Days"), vb::Variant(vb::Long(9)));
}

}  // namespace
}  // namespace suite::nqsbase
