// The report data component runs a query on the account set of the given login context.
#include "suite/mreport/ClsReport.h"

#include "../rptcore/ReportSession.h"
#include "support/ErrorOf.h"

namespace suite::mreport {
namespace {

using ClsReportTest = qavtest::ReportSession;

TEST_F(ClsReportTest, GetRsBySQLReadsTheCurrencies) {
    com::Registry registry;
    Register(registry);
    com::Object report = registry.Create("QAVMReport.ClsReport");
    auto rs = ado::AsRecordset(
        report.call("GetRsBySQL", Props(), " Select FCurrencyID,FName from t_Currency Where FCurrencyID>0 "));
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->RecordCount(), 3);
    EXPECT_EQ(qavtest::ErrorOf([&] { report.call("GetRsBySQL", "UserName=x;", "select 1"); }).Number(),
              common::kNoAccountDatabase);
}

}  // namespace
}  // namespace suite::mreport
