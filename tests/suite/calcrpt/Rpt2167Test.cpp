// The sales gross-profit report: profit from invoices or shipments, by material or by the dashboard's
// groupings, largest profit first, and an ordering that never reaches the statement.
#include "suite/calcrpt/Rpt2167.h"

#include <algorithm>
#include <map>

#include "../rptcore/ReportSession.h"
#include "suite/rptcore/Summaries.h"

namespace suite::calcrpt {
namespace {

class Rpt2167Test : public qavtest::ReportSession {
protected:
    void SetUp() override {
        ReportSession::SetUp();
        Register(registry);
    }
    // Builds the filter dictionary the report reads and runs it over a fixed date window. An
    // itemClass of 0 leaves GroupBy at 0 and puts no FItemClassID, so rows group by material; any
    // other value sets GroupBy to 1 and groups by that class. The ordering text goes in as given.
    ado::RecordsetPtr Run(int16_t filterOption, int16_t itemClass, const char* orderBy = " FProfit DESC ") {
        auto f = zpl::Dictionary::New();
        f->Put("OK", true);
        f->Put("BeginDate", "2025-01-01");
        f->Put("EndDate", "2025-06-18");
        f->Put("BYear", vb::Integer(2006));
        f->Put("GroupBy", vb::Integer(itemClass ? 1 : 0));
        f->Put("FilterOption", vb::Integer(filterOption));
        auto sum = zpl::Dictionary::New();
        if (itemClass) sum->Put("FItemClassID", vb::Integer(itemClass));
        sum->Put("FPropID", vb::Integer(0));
        sum->Put("FSQLColumnName", "FName");
        f->Put("SumField", sum);
        f->Put("Orderby", orderBy);
        return qavtest::RunReport(registry, "QAVCaculateRpt.Rpt2167", 2167, com::Object(f));
    }
    // A fresh fixture is made for each test, so registrations never carry from one test to the
    // next.
    com::Registry registry;
};

TEST_F(Rpt2167Test, ProfitOfInvoicesOrShipmentsByEveryGrouping) {
    // Reference profit comes straight from the documents: invoice amount less cost over
    // uncancelled invoices in the same window Run uses. Option 1 is checked against it.
    const double invoiced = Number(
        "SELECT SUM(e.FAmount - e.FCost) FROM ICSaleEntry e JOIN ICSale h ON h.FInterID = e.FInterID "
        "WHERE h.FCancellation = 0 AND h.FDate BETWEEN '2025-01-01' AND '2025-06-18'");
    // Shipment profit is the sale amount less the entry amount of uncancelled stock bills with
    // FTranType 21 in that window. Option 2 is checked against it.
    const double shipped = Number(
        "SELECT SUM(e.FSaleAmount - e.FAmount) FROM ICStockBillEntry e JOIN ICStockBill h ON h.FInterID = "
        "e.FInterID WHERE h.FTranType = 21 AND h.FCancellation = 0 AND h.FDate BETWEEN '2025-01-01' AND "
        "'2025-06-18'");
    struct Case {
        int16_t itemClass;
        const char* nameColumn;
    };
    // Each option is crossed with the material grouping and three item-class groupings; each case
    // names the column that must hold the group name.
    for (int16_t option : {1, 2})
        for (const Case& c :
             {Case{0, "FName"}, Case{1, "FProp01Name"}, Case{7, "FProp07Name"}, Case{8, "FProp08Name"}}) {
            auto rs = Run(option, c.itemClass);
            ASSERT_TRUE(rs);
            // Whatever the grouping, the report's profit must match the document query to within a
            // cent.
            EXPECT_NEAR(qavtest::Total(*rs, "FProfit"), option == 1 ? invoiced : shipped, 0.01)
                << option << "/" << c.itemClass;
            // Rows with Fsumsort 101 are left out so only group rows are checked; the last test
            // shows the total row carries that value.
            rs->Filter("Fsumsort<>101");
            ASSERT_GT(rs->RecordCount(), 0);
            auto profits = qavtest::Column(*rs, "FProfit");
            // The column is read backwards, so ascending there means largest profit first under
            // the default ordering.
            EXPECT_TRUE(std::is_sorted(profits.rbegin(), profits.rend())) << option << "/" << c.itemClass;
            for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
                EXPECT_NE(vb::CStr(rs->Fields()[c.nameColumn].Value()), "") << option << "/" << c.itemClass;
        }
}

TEST_F(Rpt2167Test, OrderingIsOneOfItsColumnsOrTheDefault) {
    auto byName = Run(1, 0, "FName ASC");
    byName->Filter("Fsumsort<>101");
    std::vector<std::string> names;
    for (byName->MoveFirst(); !byName->Eof(); byName->MoveNext())
        names.push_back(vb::CStr(byName->Fields()["FName"].Value()));
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    // Looked at after the groups alone, the total row comes after them, and they keep their order.
    byName->Filter("");
    std::vector<std::string> all;
    for (byName->MoveFirst(); !byName->Eof(); byName->MoveNext())
        all.push_back(vb::CStr(byName->Fields()["FName"].Value()));
    ASSERT_EQ(all.size(), names.size() + 1);
    EXPECT_EQ(all.back(), "合计");
    all.pop_back();
    EXPECT_EQ(all, names);
    // A statement tail, a subquery or an unknown column must each leave the default
    // largest-profit-first order.
    for (const char* hostile : {"FProfit; DROP TABLE ICSale", "(SELECT 1) DESC", "FNoSuchColumn"}) {
        auto rs = Run(1, 0, hostile);
        rs->Filter("Fsumsort<>101");
        auto profits = qavtest::Column(*rs, "FProfit");
        EXPECT_TRUE(std::is_sorted(profits.rbegin(), profits.rend())) << hostile;
    }
    // The invoice table still has rows after those runs, so the ordering text with DROP never
    // reached the database.
    EXPECT_GT(Number("SELECT COUNT(*) FROM ICSale"), 0);
    // The total row comes last whatever the order.
    auto rs = Run(1, 0, "FProfit ASC");
    rs->MoveLast();
    EXPECT_EQ(vb::CLng(rs->Fields()["FSumSort"].Value()), 101);
}

// Summed per day and group, the summaries reach each group's figures by a shorter way than the documents:
// every column of every row, the total row's too, comes out the same either way.
TEST_F(Rpt2167Test, SummariesGiveEveryFigureOfEveryRowAsTheDocumentsDo) {
    using Rows = std::map<std::string, std::vector<double>>;
    // Keys each row by its sort marker and every name column, so rows from the two runs pair up in
    // any order. The five figures are kept in a fixed column order.
    auto rows = [](ado::Recordset& rs) {
        Rows out;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
            std::string key;
            for (const char* c :
                 {"FSumSort", "FNumber", "FName", "fmodel", "FProp01Name", "FProp07Name", "FProp08Name"})
                key += vb::CStr(rs.Fields()[c].Value()) + "|";
            for (const char* c : {"FQty", "FAmount", "FCost", "FProfit", "FProfitRate"})
                out[key].push_back(vb::CDbl(rs.Fields()[c].Value()));
        }
        return out;
    };
    for (int16_t option : {1, 2})
        for (int16_t itemClass : {0, 1, 7, 8}) {
            // Summaries are switched back on before any assertion, so a failing ASSERT cannot
            // leave later runs reading documents only.
            const Rows summed = rows(*Run(option, itemClass));
            suite::rpt::UseSummaries(false);
            const Rows documents = rows(*Run(option, itemClass));
            suite::rpt::UseSummaries(true);
            ASSERT_GE(summed.size(), 2u) << option << "/" << itemClass;
            ASSERT_EQ(summed.size(), documents.size()) << option << "/" << itemClass;
            for (const auto& [key, figures] : summed) {
                ASSERT_TRUE(documents.contains(key)) << key;
                // Each figure may differ by just over half a cent. For example, 12.345 against
                // 12.35 differs by 0.005 and still passes.
                for (size_t i = 0; i < figures.size(); ++i)
                    EXPECT_NEAR(figures[i], documents.at(key)[i], 0.0051)
                        << option << "/" << itemClass << " " << key << " column " << i;
            }
        }
}

}  // namespace
}  // namespace suite::calcrpt
