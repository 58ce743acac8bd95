// Receivables and payables per partner: totals that agree with the ledger, a Source the console re-runs on
// its own connection, currencies, rows that agree with the documents, and refused filters.
#include "suite/arap/ArApData.h"

#include <iterator>
#include <map>

#include "suite/catalog/Catalogue.h"
#include "suite/rptcore/Summaries.h"

#include "../rptcore/ReportSession.h"
#include "runtime/Strings.h"
#include "support/ErrorOf.h"
#include "support/PgServer.h"
#include "tools/DemoData.h"

namespace suite::arap {
namespace {

// Each test gets a fresh report session and its own component registry, into which Register
// installs the receivables and payables data component.
class ArApData : public qavtest::ReportSession {
protected:
    void SetUp() override {
        ReportSession::SetUp();
        Register(registry);
    }
    // The dashboard's filter keys that matter here, in board or analysis form.
    static std::shared_ptr<zpl::Dictionary> Filter(const std::string& begin, const std::string& end,
                                                   vb::Variant currency) {
        // The filter holds both date bounds, the currency and empty partner bounds, with
        // BalanceNotZero off. Tests add department, employee or partner ranges as they need them.
        auto f = zpl::Dictionary::New();
        f->Put("OK", true);
        f->Put("BDate", begin);
        f->Put("EDate", end);
        f->Put("CurrencyID", currency);
        f->Put("CurrencyName", "综合本位币");
        f->Put("BCustNumber", "");
        f->Put("ECustNumber", "");
        f->Put("BalanceNotZero", vb::Integer(0));
        return f;
    }
    ado::RecordsetPtr Call(const char* member, std::shared_ptr<zpl::Dictionary> filter,
                           const std::string& props = Props()) {
        // A new data object is created for each call. The filter dictionary is passed by reference
        // as an object Variant, and the result is read back as a recordset.
        com::Object data = registry.Create("QAVMYWARAPRpt.Data");
        vb::Variant f = com::Object(filter);
        return ado::AsRecordset(data.call(member, props, com::ByRef(f)));
    }
    // Every partner's amounts by its number.
    using Rows = std::map<std::string, std::vector<double>>;
    // The total row (Fsumsort 102) is left out by the filter, which stays set on the recordset.
    // Each partner's numeric columns from index 4 onward are collected under its number.
    static Rows RowsOf(ado::Recordset& rs, const char* number) {
        Rows out;
        rs.Filter("Fsumsort<>102");
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
            for (int i = 4; i < rs.Fields().Count(); ++i)
                out[vb::CStr(rs.Fields()[number].Value())].push_back(vb::CDbl(rs.Fields()[i].Value()));
        return out;
    }
    // A call gives every partner's row alike from the running balances and from the documents themselves.
    void ExpectTheBalancesGiveWhatTheDocumentsGive(const char* member, const char* number,
                                                   std::shared_ptr<zpl::Dictionary> filter,
                                                   const std::string& props = Props()) {
        // The same call is run once from the running balances and once from the documents.
        // Summaries are switched back on before any ASSERT, because a failing ASSERT returns at
        // once and would leave later calls using documents.
        const Rows summed = RowsOf(*Call(member, filter, props), number);
        suite::rpt::UseSummaries(false);
        const Rows documents = RowsOf(*Call(member, filter, props), number);
        suite::rpt::UseSummaries(true);
        // Both ways must yield the same partners, and every figure must match within half a cent.
        ASSERT_EQ(summed.size(), documents.size());
        for (const auto& [partner, figures] : summed) {
            ASSERT_TRUE(documents.contains(partner)) << partner;
            for (size_t i = 0; i < figures.size(); ++i)
                EXPECT_NEAR(figures[i], documents.at(partner)[i], 0.005) << partner << " " << i;
        }
    }
    // Exactly one row must match the marker; if none does, 0 is returned. The filter is cleared
    // afterwards so the caller's next filter starts from all rows.
    double TotalOf(ado::Recordset& rs, const char* field, const char* marker = "Fsumsort=102") {
        rs.Filter(marker);
        EXPECT_EQ(rs.RecordCount(), 1);
        double v = rs.Eof() ? 0 : vb::CDbl(rs.Fields()[field].Value());
        rs.Filter("");
        return v;
    }
    com::Registry registry;
};

// For a single day, receivables (FRP 1) and payables (FRP 0) must report that day's settlements in
// their own settled column. The remaining amount must equal everything booked less everything
// settled up to that day.
TEST_F(ArApData, TodaysTotalsAgreeWithTheLedger) {
    struct Case {
        const char* member;
        int rp;
        const char* settled;
    };
    for (const Case& c :
         {Case{"GetRpt131Data", 1, "FReceiveAmount"}, Case{"GetRpt132Data", 0, "FPayAmount"}}) {
        auto rs = Call(c.member, Filter("2025-06-18", "2025-06-18", "0"));
        ASSERT_TRUE(rs) << c.member;
        const std::vector<vb::Variant> rp{vb::Variant(c.rp)};
        double settledToday =
            Number("SELECT SUM(FSettleAmount) FROM t_RP_Contact WHERE FRP = ? AND FDate = '2025-06-18'", rp);
        double owed = Number(
            "SELECT SUM(FAmount) - SUM(FSettleAmount) FROM t_RP_Contact WHERE FRP = ? AND FDate <= "
            "'2025-06-18'",
            rp);
        // This guards against the settled comparison passing trivially at zero.
        EXPECT_GT(settledToday, 0) << "the demo set settles something every day";
        EXPECT_NEAR(TotalOf(*rs, c.settled), settledToday, 0.005) << c.member;
        EXPECT_NEAR(TotalOf(*rs, "FRemainAmount"), owed, 0.005) << c.member;
        // The partner rows' remaining amounts must add up to the same owed amount as the total
        // row.
        rs->Filter("Fsumsort<>102");
        EXPECT_NEAR(qavtest::Sum(qavtest::Column(*rs, "FRemainAmount")), owed, 0.005) << c.member;
    }
}

// The recordset's Source is the statement the console can re-run. Swapping its final select for
// another order must still give the same partners and one total row.
TEST_F(ArApData, SourceRunsAgainOnTheConsolesConnectionInAnotherOrder) {
    auto rs = Call("GetRpt131Data", Filter("2025-01-01", "2025-06-18", vb::Long(1)));
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->Source(), kReceivablesSource);
    rs->Filter("Fsumsort<>102");
    const int32_t customers = rs->RecordCount();
    ASSERT_GT(customers, 2);

    std::string statement =
        vb::Replace(rs->Source(), " select * from #data order by fsumsort,fcustnumber ",
                    " SELECT * FROM #DATA Order by FReceiveAmountFor DESC ", 1, -1, vb::CompareMethod::Text);
    auto again = console->Execute(statement);
    again->Filter("Fsumsort<>102");
    EXPECT_EQ(again->RecordCount(), customers);
    auto received = qavtest::Column(*again, "FReceiveAmountFor");
    EXPECT_TRUE(std::is_sorted(received.rbegin(), received.rend()));
    again->Filter("");
    EXPECT_EQ(again->RecordCount(), customers + 1);
}

TEST_F(ArApData, PartnersReadAfterAnotherCallAreStillThisCallsInTheSameForm) {
    auto early = Call("GetRpt131Data", Filter("2025-01-01", "2025-06-18", vb::Long(0)));
    auto fresh = [&] { return Call("GetRpt131Data", Filter("2025-01-01", "2025-06-18", vb::Long(0))); };
    auto expected = fresh();
    // This call fills #DATA with the payables', yet the earlier recordset must still hold its own
    // rows.
    Call("GetRpt132Data", Filter("2025-06-18", "2025-06-18", "0"));  // #DATA is now the payables'
    ASSERT_TRUE(early && expected);
    ASSERT_EQ(early->RecordCount(), expected->RecordCount());
    ASSERT_EQ(early->Fields().Count(), expected->Fields().Count());
    // Field by field, the earlier result must match a fresh run in both Variant kind and text. The
    // partner number must stay third, after FSumSort.
    for (early->MoveFirst(), expected->MoveFirst(); !expected->Eof(); early->MoveNext(), expected->MoveNext())
        for (int i = 0; i < expected->Fields().Count(); ++i) {
            const vb::Variant a = early->Fields()[i].Value(), b = expected->Fields()[i].Value();
            EXPECT_EQ(a.kind(), b.kind()) << expected->Fields()[i].Name();
            EXPECT_EQ(vb::CStr(a), vb::CStr(b)) << expected->Fields()[i].Name();
        }
    EXPECT_EQ(early->Fields()[0].Name(), "FSumSort");
    EXPECT_EQ(early->Fields()[2].Name(), "FCustNumber");
}

// For one currency, FAmountFor must total that currency's own invoiced amounts. COALESCE makes a
// currency with no documents expect 0.
TEST_F(ArApData, OneCurrencyTakesOnlyItsOwnDocumentsInItsOwnAmounts) {
    for (int currency : {1, 2, 3}) {
        auto rs = Call("GetRpt131Data", Filter("2025-01-01", "2025-06-18", vb::Long(currency)));
        ASSERT_TRUE(rs);
        double invoiced = Number(
            "SELECT COALESCE(SUM(FAmountFor), 0) FROM t_RP_Contact WHERE FRP = 1 AND FCurrencyID = ? AND "
            "FDate BETWEEN '2025-01-01' AND '2025-06-18'",
            {vb::Variant(currency)});
        EXPECT_NEAR(TotalOf(*rs, "FAmountFor"), invoiced, 0.005) << currency;
    }
    // Across currencies the amounts are the base currency's.
    auto all = Call("GetRpt131Data", Filter("2025-01-01", "2025-06-18", vb::Long(0)));
    // With currency 0, FAmountFor carries base-currency amounts, so it must equal the ledger's
    // FAmount sum.
    EXPECT_NEAR(
        TotalOf(*all, "FAmountFor"),
        Number("SELECT SUM(FAmount) FROM t_RP_Contact WHERE FRP = 1 AND FDate BETWEEN '2025-01-01' AND "
               "'2025-06-18'"),
        0.005);
}

// For all currencies and for currency 2, the total row must equal the sum of the partner rows in
// each amount column.
TEST_F(ArApData, TheTotalRowAddsUpEveryAmountColumnOfThePartners) {
    for (int currency : {0, 2}) {
        auto rs = Call("GetRpt131Data", Filter("2025-01-01", "2025-06-18", vb::Long(currency)));
        ASSERT_TRUE(rs);
        for (const char* column :
             {"FBeginAmountFor", "FBeginAmount", "FAmountFor", "FAmount", "FReceiveAmountFor",
              "FReceiveAmount", "FRemainAmountFor", "FRemainAmount"}) {
            rs->Filter("Fsumsort<>102");
            const double partners = qavtest::Sum(qavtest::Column(*rs, column));
            EXPECT_NEAR(TotalOf(*rs, column), partners, 0.005) << currency << " " << column;
        }
    }
}

TEST_F(ArApData, BalanceNotZeroKeepsOnlyPartnersWhoStillOwe) {
    // One supplier is paid off in the period.
    console->Execute(
        "INSERT INTO t_RP_Contact (FID, FRP, FType, FSupplyID, FDate, FSettleAmountFor, FSettleAmount) "
        "SELECT (SELECT MAX(FID) + 1 FROM t_RP_Contact), 0, 2, FSupplyID, '2025-06-10', SUM(FAmountFor - "
        "FSettleAmountFor), SUM(FAmount - FSettleAmount) FROM t_RP_Contact WHERE FRP = 0 GROUP BY FSupplyID "
        "ORDER BY FSupplyID LIMIT 1");
    auto all = Call("GetRpt132Data", Filter("2025-06-01", "2025-06-18", "0"));
    auto f = Filter("2025-06-01", "2025-06-18", "0");
    f->Put("BalanceNotZero", vb::Integer(1));
    auto owing = Call("GetRpt132Data", f);
    all->Filter("Fsumsort<>102");
    owing->Filter("Fsumsort<>102");
    auto remain = qavtest::Column(*owing, "FRemainAmountFor");
    // The settled supplier drops out, no remaining row is zero, and the remaining total is
    // unchanged because the dropped partner contributed zero.
    EXPECT_LT(owing->RecordCount(), all->RecordCount());
    for (double r : remain) EXPECT_NE(r, 0);
    EXPECT_NEAR(TotalOf(*owing, "FRemainAmount"), TotalOf(*all, "FRemainAmount"), 0.005);
}

// The running balances and the documents themselves give every partner's row alike, for one currency and
// across them, narrowed to a range of numbers and to partners who still owe.
TEST_F(ArApData, TheBalancesGiveEveryRowAsTheDocumentsDo) {
    struct Side {
        const char* member;
        const char* number;
        const char* from;
        const char* to;
    };
    for (const Side& side : {Side{"GetRpt131Data", "FCustNumber", "BCustNumber", "ECustNumber"},
                             Side{"GetRpt132Data", "FSupplyNumber", "BSupplyNumber", "ESupplyNumber"}})
        for (int32_t currency : {0, 1, 2})
            for (const char* begin : {"2025-06-18", "2025-01-01"}) {
                // Each side, currency and start date is checked once without narrowing and once
                // with a partner range and BalanceNotZero.
                auto f = Filter(begin, "2025-06-18", vb::Long(currency));
                const Rows all = RowsOf(*Call(side.member, f), side.number);
                ASSERT_FALSE(all.empty()) << side.member << " " << currency << " " << begin;
                // From the second number to the one before the last, of those who still owe.
                if (all.size() >= 3) {
                    // The range runs from the second partner number to the second-last. With fewer
                    // than three partners, only BalanceNotZero narrows the rows.
                    f->Put(side.from, std::next(all.begin())->first);
                    f->Put(side.to, std::prev(all.end(), 2)->first);
                }
                f->Put("BalanceNotZero", vb::Integer(1));
                for (const auto& filter : {Filter(begin, "2025-06-18", vb::Long(currency)), f}) {
                    SCOPED_TRACE(std::string(side.member) + " " + std::to_string(currency) + " " + begin);
                    ExpectTheBalancesGiveWhatTheDocumentsGive(side.member, side.number, filter);
                }
            }
}

// Periods at the edges of the keys' balance rows, on the file and on a server: the latest day of a key's
// first row (its rows begin on the day itself), the last day with a balance row before it (that key's rows
// all come after it), the earliest day of a key's second row (one row before it, one on it; most keys have no
// row yet) and the period from that day to the first.
TEST_F(ArApData, KeysAtTheEdgesOfThePeriodGiveWhatTheDocumentsGiveOnEitherEngine) {
    // The smallest demo set is generated into a new database on the shared PostgreSQL server, left
    // out of the catalogue. It is reached through its own connect string in onServer.
    auto o = qavtest::DemoAccountSet::OptionsFor(demodata::kMinimumDocuments);
    auto& server = qavtest::PgServer::Shared();
    o.server = catalog::ServerDatabase{{server.socketFolder().string(), "", qavtest::PgServer::kUser, ""},
                                       server.NewDatabase()};
    o.registerInCatalogue = false;
    demodata::Generate(o);
    const std::string onServer = "ConnectString={" +
                                 catalog::ConnectionString(o.server->server, o.server->database) +
                                 "};UserName=李秀兰;UserID=2;SubID=super;";

    // Each key is a side, partner and currency, paired with the date of its earliest balance row.
    const std::string keys =
        "(SELECT FRP, FPartnerID, FCurrencyID, MIN(FDate) AS d1 FROM t_RP_Balance GROUP BY FRP, FPartnerID, "
        "FCurrencyID) f";
    // first is the latest of those earliest dates; before is the last balance date earlier than
    // it.
    const std::string first = vb::CStr(Scalar("SELECT MAX(d1) FROM " + keys));
    const std::string before =
        vb::CStr(Scalar("SELECT MAX(FDate) FROM t_RP_Balance WHERE FDate < ?", {vb::Variant(first)}));
    // second is the earliest date on which any key has its second balance row. The ASSERTs check
    // that both before and second fall ahead of first.
    const std::string second = vb::CStr(
        Scalar("SELECT MIN((SELECT MIN(x.FDate) FROM t_RP_Balance x WHERE x.FRP = f.FRP AND x.FPartnerID = "
               "f.FPartnerID AND x.FCurrencyID = f.FCurrencyID AND x.FDate > f.d1)) FROM " +
               keys));
    ASSERT_LT(before, first);
    ASSERT_LT(second, first);
    struct Side {
        const char* member;
        const char* number;
    };
    // Every combination of engine, side, currency and the four edge periods must give the same
    // rows from balances as from documents.
    for (const auto& [engine, props] : {std::pair{"file", Props()}, std::pair{"server", onServer}})
        for (const Side& side :
             {Side{"GetRpt131Data", "FCustNumber"}, Side{"GetRpt132Data", "FSupplyNumber"}})
            for (int32_t currency : {0, 1})
                for (const auto& [begin, end] : {std::pair{first, first}, std::pair{before, before},
                                                 std::pair{second, second}, std::pair{second, first}}) {
                    SCOPED_TRACE(std::string(engine) + " " + side.member + " " + std::to_string(currency) +
                                 " " + begin + " " + end);
                    ExpectTheBalancesGiveWhatTheDocumentsGive(side.member, side.number,
                                                              Filter(begin, end, vb::Long(currency)), props);
                }
}

// A department or employee range narrows the ledger's documents themselves, alone or with a partner range
// and one currency, each bound to its own place.
TEST_F(ArApData, DepartmentAndEmployeeRangesNarrowTheDocuments) {
    struct Case {
        const char* from;
        const char* to;
        const char* table;
        const char* column;
    };
    for (const Case& c : {Case{"BDeptNumber", "EDeptNumber", "t_Department", "FDeptID"},
                          Case{"BEmpNumber", "EEmpNumber", "t_Emp", "FEmpID"}})
        for (int32_t currency : {0, 1}) {
            const std::string table = c.table;
            // The first two of them (or the only one) that the ledger's invoices of the period name.
            const std::string named = "SELECT MIN(FNumber) FROM " + table + " WHERE FItemID IN (SELECT " +
                                      c.column +
                                      " FROM t_RP_Contact WHERE FRP = 1 AND FAmount <> 0 AND FDate BETWEEN "
                                      "'2025-01-01' AND '2025-06-18') AND FNumber > ?";
            const std::string first = vb::CStr(Scalar(named, {vb::Variant("")}));
            const vb::Variant next = Scalar(named, {vb::Variant(first)});
            const std::string second = vb::IsNull(next) ? first : vb::CStr(next);
            // The customer range runs from the smallest to the largest number, so it is bound but
            // keeps every customer.
            const std::string customer = vb::CStr(Scalar("SELECT MIN(FNumber) FROM t_Customer"));
            auto f = Filter("2025-01-01", "2025-06-18", vb::Long(currency));
            f->Put(c.from, first);
            f->Put(c.to, second);
            f->Put("ECustNumber", vb::CStr(Scalar("SELECT MAX(FNumber) FROM t_Customer")));
            f->Put("BCustNumber", customer);
            auto rs = Call("GetRpt131Data", f);
            ASSERT_TRUE(rs);
            // The expected total joins the documents to the department or employee and to the
            // customer by number. It uses base amounts for all currencies and currency 1's own
            // amounts otherwise.
            const double invoiced =
                Number("SELECT COALESCE(SUM(" + std::string(currency == 0 ? "t.FAmount" : "t.FAmountFor") +
                           "), 0) FROM t_RP_Contact t JOIN " + table + " x ON x.FItemID = t." + c.column +
                           " JOIN t_Customer p ON p.FItemID = t.FCustID WHERE t.FRP = 1 AND t.FDate BETWEEN "
                           "'2025-01-01' AND '2025-06-18' AND x.FNumber BETWEEN ? AND ? AND p.FNumber >= ?" +
                           (currency == 0 ? std::string() : " AND t.FCurrencyID = 1"),
                       {vb::Variant(first), vb::Variant(second), vb::Variant(customer)});
            // A positive total shows the range actually selected invoices, so the comparison does
            // not pass trivially at zero.
            EXPECT_GT(invoiced, 0) << c.table << " " << currency;
            EXPECT_NEAR(TotalOf(*rs, currency == 0 ? "FAmount" : "FAmountFor"), invoiced, 0.005)
                << c.table << " " << currency;
        }
}

TEST_F(ArApData, RefusesAFilterItCannotRead) {
    // A month of 13 cannot be read as a date and is refused with InvalidProcedureCall.
    EXPECT_EQ(
        qavtest::ErrorOf([&] { Call("GetRpt131Data", Filter("2025-13-01", "2025-06-18", "0")); }).Number(),
        vb::ErrNum::InvalidProcedureCall);
    com::Object data = registry.Create("QAVMYWARAPRpt.Data");
    vb::Variant nothing = com::Object();
    // A filter Variant holding no object is refused with ObjectNotSet.
    EXPECT_EQ(qavtest::ErrorOf([&] { data.call("GetRpt132Data", Props(), com::ByRef(nothing)); }).Number(),
              vb::ErrNum::ObjectNotSet);
    // A number range is bound, never joined into the statement.
    auto f = Filter("2025-01-01", "2025-06-18", "0");
    f->Put("BCustNumber", "' OR 1=1 --");
    f->Put("ECustNumber", "' OR 1=1 --");
    // The quoted text is bound as a number bound, so no customer number falls between the bounds
    // and no partner rows come back.
    auto rs = Call("GetRpt131Data", f);
    rs->Filter("Fsumsort<>102");
    EXPECT_EQ(rs->RecordCount(), 0);
}

}  // namespace
}  // namespace suite::arap
