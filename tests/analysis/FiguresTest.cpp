// The board and every analysis show the same figures whether the reports read the summary tables or total
// the documents themselves, on a generated set and after documents were written, changed and removed.
#include <sqlite3.h>

#include "AnalysisFixture.h"
#include "runtime/Clock.h"
#include "runtime/Format.h"
#include "startup/MMTS.h"
#include "suite/all/RegisterAll.h"
#include "suite/common/DemoAccountSet.h"
#include "suite/common/ObjectFactory.h"
#include "suite/common/Session.h"
#include "suite/rptcore/Summaries.h"
#include "support/PgServer.h"

namespace analysistest {
namespace {

using analysis::AnalysisPanel;

class Figures : public startuptest::StartupTest {
protected:
    static void SetUpTestSuite() { demo_ = new qavtest::DemoAccountSet(1500); }
    static void TearDownTestSuite() {
        delete demo_;
        demo_ = nullptr;
    }

    Figures() {
        suite::RegisterAll();
        suite::propsmgr::PropertyTable::Process().Set(4242, "PropsString", demo_->PropsString());
        startup::Process().g_cnMain = common::OpenConnection(demo_->Set().connectionString);
        dashboard_ = std::make_unique<TestDashboard>(host_);
        dashboard_->Load();
    }
    ~Figures() override {
        suite::rpt::UseSummaries(true);
        dashboard_.reset();
        startup::Process().g_cnMain.reset();
    }

    AnalysisPanel& Panel() { return *dashboard_->panel; }
    ado::Connection& Main() { return *startup::Process().g_cnMain; }

    // Everything the board and the analyses show, as text: cells, chart labels and chart values.
    std::vector<std::string> Shown() {
        std::vector<std::string> out;
        Panel().RefreshInfoBoard();
        const int32_t rows[] = {5, 9, 9};
        for (int grid = 0; grid < 3; ++grid)
            for (int32_t row = 1; row <= rows[grid]; ++row)
                out.push_back(Panel().fpGrid[grid].GetText(grid == 2 ? 3 : 2, row));
        struct Run {
            int16_t tab;
            int period, object;
        };
        // Today, this month, this year and everything before today; customers and suppliers.
        const Run runs[] = {{0, 10, 0}, {0, 7, 1},  {0, 10, 3}, {1, 1, 0},  {1, 7, 0},
                            {1, 10, 0}, {1, 11, 0}, {1, 10, 1}, {1, 1, 1},  {2, -1, 0},
                            {3, 1, 0},  {3, 10, 0}, {3, 11, 0}, {4, -1, 0}, {4, -1, 1}};
        for (const Run& r : runs) {
            Panel().m_bSwitching = true;
            Panel().lblWork_Click(r.tab);
            Panel().m_bSwitching = true;
            if (r.period >= 0) Panel().cboSJ.SetListIndex(r.period);
            if (Panel().cboDX.ListCount() > r.object) Panel().cboDX.SetListIndex(r.object);
            Panel().m_bSwitching = false;
            if (r.tab == analysis::kOrderExecution) {
                Panel().LoadPurchaseOrderExecution(true);
                Panel().LoadSaleOrderExecution(true);
                for (int32_t row : {3, 6})
                    for (int32_t col = 1; col <= 3; ++col) out.push_back(Panel().fpSpread.GetText(col, row));
                continue;
            }
            Panel().imgSearch_Click();
            const std::string run = std::to_string(r.tab) + "/" + std::to_string(r.period) + "/" +
                                    std::to_string(r.object) + ": ";
            const auto& grid = Panel().MSChart.DataGrid();
            for (int32_t row = 1; row <= grid.RowCount(); ++row)
                for (int32_t col = 1; col <= grid.ColumnCount(); ++col) {
                    // Partners with nothing owed, received or paid fill the rows left after the others: which
                    // of them is theirs to say (a sum of amounts that nets to nothing is exactly nothing in
                    // the summaries, a speck above it when the documents are summed one by one).
                    bool shown = false;
                    for (int32_t c = 1; c <= grid.ColumnCount(); ++c)
                        shown = shown || grid.Value(row, c).value_or(0) != 0;
                    if (col == 1 && shown) out.push_back(run + grid.RowLabel(row));
                    auto v = grid.Value(row, col);
                    out.push_back(run + (v ? std::to_string(*v) : "-"));
                }
        }
        for (const auto& box : forms::Script().Boxes()) ADD_FAILURE() << box.prompt;
        return out;
    }

    void Compare(const char* when) {
        SCOPED_TRACE(when);
        suite::rpt::UseSummaries(false);
        const auto documents = Shown();
        suite::rpt::UseSummaries(true);
        const auto summaries = Shown();
        ASSERT_EQ(summaries.size(), documents.size());
        for (size_t i = 0; i < documents.size(); ++i) EXPECT_EQ(summaries[i], documents[i]) << i;
        EXPECT_GT(std::count_if(
                      documents.begin(), documents.end(),
                      [](const std::string& s) { return s.find_first_of("123456789") != std::string::npos; }),
                  40);
    }

    // Another station moves `count` settlements of a side (FRP) to today with 10.01 more settled each,
    // through a handle of its own, and checkpoints the set when asked to.
    void AnotherStationSettles(int rp, int count, bool checkpoint) {
        sqlite3* station = nullptr;
        ASSERT_EQ(sqlite3_open_v2(Main().DataSource().c_str(), &station, SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        const std::string sql =
            "UPDATE t_RP_Contact SET FDate = '2025-06-18', FSettleAmount = FSettleAmount + 10.01 "
            "WHERE FID IN (SELECT FID FROM t_RP_Contact WHERE FRP = " +
            std::to_string(rp) + " AND FType = 2 ORDER BY FID LIMIT " + std::to_string(count) + ")";
        EXPECT_EQ(sqlite3_exec(station, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(station);
        if (checkpoint) {
            EXPECT_EQ(
                sqlite3_wal_checkpoint_v2(station, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr),
                SQLITE_OK)
                << sqlite3_errmsg(station);
        }
        sqlite3_close_v2(station);
    }

    vb::FixedClock clock_{vb::DateSerial(2025, 6, 18)};
    SuiteHost host_;
    std::unique_ptr<TestDashboard> dashboard_;
    static inline qavtest::DemoAccountSet* demo_ = nullptr;
};

TEST_F(Figures, SummariesShowWhatTheDocumentsShow) {
    Compare("as generated");
    // Writers that know nothing of the summaries: the triggers keep them right.
    Main().Execute(
        "UPDATE SEOrderEntry SET FCommitQty = FQty WHERE FInterID IN (SELECT FInterID FROM SEOrder "
        "WHERE FDate = '2025-06-18')");
    Main().Execute(
        "UPDATE POOrder SET FStatus = 1 - FStatus, FDate = '2025-06-18' WHERE FInterID IN "
        "(SELECT FInterID FROM POOrder ORDER BY FInterID LIMIT 5)");
    Main().Execute("DELETE FROM SEOrderEntry WHERE FInterID = (SELECT MIN(FInterID) FROM SEOrder)");
    Main().Execute("DELETE FROM POOrder WHERE FInterID = (SELECT MAX(FInterID) FROM POOrder)");
    Main().Execute(
        "INSERT INTO t_RP_Contact (FID, FRP, FType, FCustID, FDate, FCurrencyID, FAmountFor, FAmount, "
        "FSettleAmountFor, FSettleAmount) SELECT MAX(FID) + 1, 1, 2, (SELECT MIN(FItemID) FROM t_Customer), "
        "'2025-02-03', 1, 0, 0, 1234.56, 1234.56 FROM t_RP_Contact");
    Main().Execute(
        "UPDATE t_RP_Contact SET FDate = '2025-06-18', FSettleAmount = FSettleAmount + 10.01 WHERE "
        "FID IN (SELECT FID FROM t_RP_Contact WHERE FType = 2 ORDER BY FID LIMIT 3)");
    Main().Execute(
        "DELETE FROM t_RP_Contact WHERE FID IN (SELECT FID FROM t_RP_Contact WHERE FRP = 0 ORDER BY "
        "FID DESC LIMIT 4)");
    // Stock balances: materials pushed over their upper limit, one emptied below its lower, rows moved
    // between warehouses and materials, and balances of the second table.
    Main().Execute(
        "UPDATE ICInventory SET FQty = FQty + 5000 WHERE rowid IN (SELECT rowid FROM ICInventory "
        "ORDER BY rowid LIMIT 3)");
    Main().Execute(
        "UPDATE ICInventory SET FStockID = (SELECT MAX(FItemID) FROM t_Stock), FItemID = (SELECT "
        "MAX(FItemID) FROM t_ICItem) WHERE rowid IN (SELECT rowid FROM ICInventory ORDER BY rowid DESC "
        "LIMIT 2)");
    Main().Execute(
        "DELETE FROM ICInventory WHERE FItemID = (SELECT FItemID FROM t_ICItem WHERE FLowLimit > 0 "
        "ORDER BY FItemID LIMIT 1)");
    Main().Execute(
        "INSERT INTO POInventory (FItemID, FStockID, FQty) SELECT FItemID, (SELECT MIN(FItemID) FROM "
        "t_Stock), 7000 FROM t_ICItem ORDER BY FItemID DESC LIMIT 2");
    Main().Execute("DELETE FROM POInventory WHERE rowid = (SELECT MIN(rowid) FROM POInventory)");
    Compare("after documents changed");
}

// A figure reads the set as of one moment, and only while it runs: another station writes and checkpoints
// the set between two refreshes at once, and the next refresh shows what it wrote.
TEST_F(Figures, ARefreshHoldsNoReadAfterItAndShowsWhatAnotherStationWroteBefore) {
    auto board = [this] {
        Panel().RefreshInfoBoard();
        std::vector<std::string> cells;
        for (int32_t row = 1; row <= 5; ++row) cells.push_back(Panel().fpGrid[0].GetText(2, row));
        return cells;
    };
    const auto before = board();
    Panel().lblWork_Click(analysis::kReceiptPayment);

    // A reader still holding the log would leave the checkpoint busy.
    AnotherStationSettles(1, 3, true);

    const auto after = board();
    EXPECT_NE(after[0], before[0]);  // received today
    EXPECT_EQ(after[3], before[3]);  // the payables as they were
    for (const auto& box : forms::Script().Boxes()) ADD_FAILURE() << box.prompt;
}

// The board leaves the payables it totalled in #DATA: a statement naming #DATA afterwards reads those
// partners and their total row, as of the refresh, however another station wrote in between; the next
// refresh reads what it wrote.
TEST_F(Figures, DataAfterTheBoardHoldsThePayablesItShowedAsOfTheRefresh) {
    auto data = [this] {
        std::vector<std::string> rows;
        const auto rs = Main().Execute(" SELECT * FROM #DATA Order by FSumSort,FSupplyNumber ");
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
            std::string row;
            for (int i = 0; i < rs->Fields().Count(); ++i) row += vb::CStr(rs->Fields()[i].Value()) + "|";
            rows.push_back(row);
        }
        return rows;
    };
    auto payables = [this] {
        return std::pair{Panel().fpGrid[0].GetText(2, 4), Panel().fpGrid[0].GetText(2, 5)};
    };
    Panel().RefreshInfoBoard();
    const auto shown = payables();
    const auto before = data();
    ASSERT_GT(before.size(), 2u);

    // The total row comes last and is what the board shows; the partners add up to it.
    auto rs = Main().Execute(" SELECT * FROM #DATA Order by FSumSort,FSupplyNumber ");
    rs->Filter("FSumSort=102");
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(vb::Format(rs->Fields()["FPayAmount"].Value(), "#,##0.00"), shown.first);
    EXPECT_EQ(vb::Format(rs->Fields()["FRemainAmount"].Value(), "#,##0.00"), shown.second);
    const double total = vb::CDbl(rs->Fields()["FRemainAmount"].Value());
    rs->Filter("FSumSort=0");
    EXPECT_EQ(rs->RecordCount(), static_cast<int32_t>(before.size()) - 1);
    double partners = 0;
    for (; !rs->Eof(); rs->MoveNext()) partners += vb::CDbl(rs->Fields()["FRemainAmount"].Value());
    EXPECT_NEAR(partners, total, 0.005);

    AnotherStationSettles(0, 2, false);

    EXPECT_EQ(data(), before);
    Panel().RefreshInfoBoard();
    EXPECT_NE(payables().first, shown.first);
    EXPECT_NE(data(), before);
    for (const auto& box : forms::Script().Boxes()) ADD_FAILURE() << box.prompt;
}

// The same generated set as a file and loaded into a PostgreSQL database: the board and every analysis show
// the same on both.
TEST_F(Figures, ASetOnAServerShowsWhatTheSameSetShowsInAFile) {
    auto shownOn = [this](const std::string& cs) {
        dashboard_.reset();
        suite::propsmgr::PropertyTable::Process().Set(
            4242, "PropsString", "ConnectString={" + cs + "};UserName=李秀兰;UserID=2;SubID=super;");
        startup::Process().g_cnMain = common::OpenConnection(cs);
        dashboard_ = std::make_unique<TestDashboard>(host_);
        dashboard_->Load();
        return Shown();
    };
    auto o = qavtest::DemoAccountSet::OptionsFor(1500);
    const qavtest::DemoAccountSet file(o);  // afresh: the suite's set may have been changed by a test before
    const auto onFile = shownOn(file.Set().connectionString);

    auto& server = qavtest::PgServer::Shared();
    o.server = catalog::ServerDatabase{{server.socketFolder().string(), "", qavtest::PgServer::kUser, ""},
                                       server.NewDatabase()};
    o.registerInCatalogue = false;
    demodata::Generate(o);
    const auto onServer = shownOn(catalog::ConnectionString(o.server->server, o.server->database));
    // The receipts and payments chart orders its partners by the amount received or paid alone: among
    // partners with the same amount (many have none on a day) each engine shows its own choice, and whether
    // a row shows a name depends on which partner it is. The board's totals of the same report are compared
    // in full.
    auto withoutTies = [](std::vector<std::string> shown) {
        std::erase_if(shown, [](const std::string& s) { return s.rfind("1/", 0) == 0; });
        return shown;
    };
    EXPECT_EQ(withoutTies(onServer), withoutTies(onFile));
}

}  // namespace
}  // namespace analysistest
