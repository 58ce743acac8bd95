// The report catalogue: every visible report, and the ones chosen for the console's report list.
#include "suite/rptsrv/SrvRptRetrieve.h"

#include "../rptcore/ReportSession.h"
#include "support/ErrorOf.h"

namespace suite::rptsrv {
namespace {

using SrvRptRetrieveTest = qavtest::ReportSession;

// Reads FFuncName from every row, starting at the first, and leaves the recordset at EOF.
std::vector<std::string> Names(ado::Recordset& rs) {
    std::vector<std::string> out;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) out.push_back(vb::CStr(rs.Fields()["FFuncName"].Value()));
    return out;
}

TEST_F(SrvRptRetrieveTest, CatalogueAndChosenReportsWithTheEntryColumns) {
    com::Registry registry;
    Register(registry);
    com::Object srv = registry.Create("QAVRptSrvDv.SrvRptRetrieve");

    auto all = ado::AsRecordset(srv.call("GetRptRS", Props()));
    ASSERT_TRUE(all);
    // Only reports marked visible count.
    EXPECT_EQ(all->RecordCount(),
              vb::CLng(Scalar("SELECT COUNT(*) FROM t_Rpt_Content WHERE FVisibleInList = '1'")));
    // Looking up an absent column throws, so each of the six entry columns must be present.
    for (const char* column :
         {"FFuncName", "FDetailFuncID", "FClassName", "FSubFuncID", "FClassParam", "FFuncType"})
        EXPECT_NO_THROW(all->Fields()[column]) << column;
    all->MoveFirst();
    EXPECT_EQ(all->Fields()["FFuncName"].Value(), vb::Variant("资产负债表"));
    EXPECT_EQ(all->Fields()["FDetailFuncID"].Value(), vb::Variant("6070101"));

    // The console's list table, as its synchronisation leaves it, with two reports chosen and one renamed.
    EXPECT_NE(qavtest::ErrorOf([&] { srv.call("GetRptRS_Mird", Props()); }).Number(), 0);
    console->Execute(
        "CREATE TABLE t_Rpt_Content_Mird (FRptID int PRIMARY KEY, FRptName nvarchar(600), FRptType smallint, "
        "FVisibleInList char(1))");
    // Every visible type-1 report is copied in unchosen. Then reports 2167 and 2 are chosen, and
    // report 2 is renamed.
    console->Execute(
        "INSERT INTO t_Rpt_Content_Mird SELECT FRptID, FRptName, FRptType, '0' FROM t_Rpt_Content "
        "WHERE FRptType = 1 AND FVisibleInList = '1'");
    console->Execute("UPDATE t_Rpt_Content_Mird SET FVisibleInList = '1' WHERE FRptID IN (2167, 2)");
    console->Execute("UPDATE t_Rpt_Content_Mird SET FRptName = '损益表' WHERE FRptID = 2");
    auto chosen = ado::AsRecordset(srv.call("GetRptRS_Mird", Props()));
    ASSERT_TRUE(chosen);
    // The renamed report shows its list-table name. FClassName, which the list table lacks, comes
    // from t_Rpt_Content.
    EXPECT_EQ(Names(*chosen), (std::vector<std::string>{"损益表", "销售毛利润表"}));
    chosen->MoveFirst();
    EXPECT_EQ(chosen->Fields()["FClassName"].Value(), vb::Variant("QAVGLRpt.IncomeStatement"));
    // The table is dropped so the list table does not outlast the test.
    console->Execute("DROP TABLE t_Rpt_Content_Mird");
}

}  // namespace
}  // namespace suite::rptsrv
