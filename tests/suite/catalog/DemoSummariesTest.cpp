// How a new SQLite set gets its summaries: reader connections compute them beside the writer, each from the
// documents as they are once the writer has made the indexes the summary's plan depends on.
#include "tools/SummaryReaders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "suite/catalog/Sqlite.h"
#include "support/TempHome.h"
#include "tools/SqliteSink.h"

namespace {

using catalog::db::Database;
using demodata::SummaryReaders;

double Value(const SummaryReaders::Result& result) {
    EXPECT_EQ(result.Rows(), 1u);
    return result.cells.at(0).kind == demodata::RowBatch::Cell::Kind::Real
               ? result.cells.at(0).r
               : static_cast<double>(result.cells.at(0).i);
}

// The writer makes two indexes; the first is the one the plan of the real sums wants.
TEST(DemoSummaryReaders, ReadTheDocumentsWithTheFinalPlanOrWholeNumbersAtOnce) {
    qavtest::TempHome home;
    const auto file = home.path() / "set.db";
    const std::string schema = "CREATE TABLE whole (x INTEGER); CREATE TABLE real (x REAL, k INTEGER);";
    const std::string index = "CREATE INDEX ix_real ON real (k);";
    auto writer = Database::Open(file, Database::Mode::Create);
    writer.Exec("PRAGMA journal_mode=WAL;" + schema +
                "INSERT INTO whole VALUES (1), (2); INSERT INTO real VALUES (0.5, 1);");
    auto empty = Database::Open(":memory:", Database::Mode::Create);
    empty.Exec(schema + index);
    const std::string real = "SELECT sum(x) FROM real WHERE k = 1", whole = "SELECT sum(x) FROM whole";
    const std::string planned = SummaryReaders::Plan(empty.handle(), real);
    ASSERT_NE(planned.find("ix_real"), std::string::npos) << planned;

    SummaryReaders readers(file, "PRAGMA cache_size=-2000;",
                           {{whole, SummaryReaders::Plan(empty.handle(), whole), true},
                            {real, planned, false},
                            {real, planned, true},
                            {real, "a plan never seen", false},
                            {"SELECT x FROM nowhere", "", false}},
                           2, 2);
    // Whole numbers, exact in any order: done before the writer has made an index.
    EXPECT_EQ(Value(readers.Take(0)), 3);

    writer.Exec("INSERT INTO real VALUES (0.25, 1);" + index);
    readers.IndexesMade(1);
    // Real sums are read with the plan they have with every index, never earlier (even when whole numbers
    // were expected): the order their values are added in follows the plan.
    EXPECT_EQ(Value(readers.Take(1)), 0.75);
    EXPECT_EQ(Value(readers.Take(2)), 0.75);

    // A plan that is never the planned one waits for the last index.
    writer.Exec("INSERT INTO real VALUES (1.0, 1);");
    readers.IndexesMade(2);
    EXPECT_EQ(Value(readers.Take(3)), 1.75);
    EXPECT_THROW(readers.Take(4), catalog::db::Error);
}

TEST(DemoSummaryReaders, TellsHowTheFinishingGetsOn) {
    qavtest::TempHome home;
    std::vector<std::string> lines;
    {
        demodata::SqliteSink sink(home.path() / "set.db",
                                  [&](const std::string& line) { lines.push_back(line); });
        sink.Finish();
    }
    ASSERT_FALSE(lines.empty());
    const std::regex line(R"(([0-9]+)% finishing: (index|summary|statistics).*)");
    int last = 0;
    for (const auto& text : lines) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(text, match, line)) << text;
        const int percent = std::stoi(match[1]);
        EXPECT_GE(percent, last) << text;
        last = percent;
    }
    EXPECT_EQ(lines.back(), "100% finishing: statistics");
    for (const std::string step :
         {": index ix_ICStockBill_Type", ": summary t_SaleProfitSum", ": index ix_ICInventory_Held"})
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& text) {
            return text.ends_with(step);
        })) << step;
}

}  // namespace
