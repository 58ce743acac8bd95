// The database command component runs queries on the account set of this process's login.
#include "suite/connection/AppConnection.h"

#include "../rptcore/ReportSession.h"
#include "suite/rptcore/Session.h"
#include "support/ErrorOf.h"

namespace suite::connection {
namespace {

using AppConnectionTest = qavtest::ReportSession;

TEST_F(AppConnectionTest, ExecuteReadsTheLoggedInAccountSet) {
    com::Registry registry;
    Register(registry);
    com::Object cn = registry.Create("QAVConnection.AppConnection");
    auto rs = ado::AsRecordset(cn.call(
        "Execute", "select * from t_systemprofile where FCategory='General' and fkey ='CompanyType'"));
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(vb::CStr(rs->Fields()["FValue"].Value()), "1");

    // A favourite's click is counted with a text that changes a row.
    const double clicks = Number("SELECT FClickCount FROM t_UserMenuStore WHERE FInnerID = 3");
    EXPECT_EQ(cn.call("Execute3", "update t_UserMenuStore set FClickCount = FClickCount+1 where FInnerID=3"),
              vb::Variant(1));
    EXPECT_EQ(Number("SELECT FClickCount FROM t_UserMenuStore WHERE FInnerID = 3"), clicks + 1);

    // Without a login there is no account set to open.
    suite::propsmgr::PropertyTable::Process().Reset();
    com::Object fresh = registry.Create("QAVConnection.AppConnection");
    EXPECT_EQ(qavtest::ErrorOf([&] { fresh.call("Execute", "select 1"); }).Number(), rpt::kNoLogin);
}

}  // namespace
}  // namespace suite::connection
