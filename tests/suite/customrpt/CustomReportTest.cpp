// The custom report: the customer ranking, and templates it does not know.
#include "suite/customrpt/CustomReport.h"

#include <algorithm>

#include "../rptcore/ReportSession.h"
#include "suite/zpl/Dictionary.h"
#include "support/ErrorOf.h"

namespace suite::customrpt {
namespace {

using CustomReportTest = qavtest::ReportSession;

TEST_F(CustomReportTest, CustomerRankingAndUnknownTemplates) {
    com::Registry registry;
    Register(registry);
    auto f = zpl::Dictionary::New();
    f->Put("Template", "CustomerRanking");
    f->Put("BDate", "2025-01-01");
    f->Put("EDate", "2025-06-18");
    // The dictionary holds the template and the date range, and the same dictionary is run again
    // below with only the template changed.
    auto rs = qavtest::RunReport(registry, "QAVCustomRpt.Report", 9001, com::Object(f));
    ASSERT_TRUE(rs);
    // The report's total must agree within a cent with the sales entries of the range, summed
    // straight from the tables.
    EXPECT_NEAR(qavtest::Total(*rs, "FAmount"),
                Number("SELECT SUM(e.FAmount) FROM ICSale h JOIN ICSaleEntry e ON e.FInterID = h.FInterID "
                       "WHERE h.FDate BETWEEN '2025-01-01' AND '2025-06-18'"),
                0.01);
    // Rows whose Fsumsort is 101 are left out, so the order and the count below cover the
    // remaining rows only.
    rs->Filter("Fsumsort<>101");
    auto amounts = qavtest::Column(*rs, "FAmount");
    // Ascending when read back to front means the amounts fall from the top, e.g. 500, 300, 300,
    // 120.
    EXPECT_TRUE(std::is_sorted(amounts.rbegin(), amounts.rend()));
    EXPECT_EQ(
        rs->RecordCount(),
        vb::CLng(Scalar("SELECT COUNT(DISTINCT FCustID) FROM ICSale WHERE FDate BETWEEN '2025-01-01' AND "
                        "'2025-06-18'")));

    f->Put("Template", "SupplierRanking");
    EXPECT_EQ(qavtest::ErrorOf([&] {
                  qavtest::RunReport(registry, "QAVCustomRpt.Report", 9001, com::Object(f));
              }).Number(),
              vb::ErrNum::InvalidProcedureCall);
}

}  // namespace
}  // namespace suite::customrpt
