// How a new SQLite set gets its summaries: reader connections compute them beside the writer, each from the
// parts of the set that hold its documents, once they are complete.
#include "tools/SummaryReaders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "suite/catalog/Sqlite.h"
#include "support/TempHome.h"
#include "tools/SqliteSink.h"

namespace {

using catalog::db::Database;
using demodata::SummaryReaders;

double Value(const std::optional<SummaryReaders::Result>& result) {
    EXPECT_TRUE(result);
    if (!result) return -1;
    EXPECT_EQ(result->Rows(), 1u);
    return result->cells.at(0).kind == demodata::RowBatch::Cell::Kind::Real
               ? result->cells.at(0).r
               : static_cast<double>(result->cells.at(0).i);
}

// Two parts of a set; the index of the second is the one the plan of the real sums wants.
TEST(DemoSummaryReaders, ReadTheirSourcesOnceReadyWithThePlannedPlan) {
    qavtest::TempHome home;
    const auto first = home.path() / "set.db.part1", second = home.path() / "set.db.part2";
    const std::string whole = "CREATE TABLE whole (x INTEGER);";
    const std::string real = "CREATE TABLE real (x REAL, k INTEGER); CREATE INDEX ix_real ON real (k);";
    auto one = Database::Open(first, Database::Mode::Create);
    one.Exec(whole + "INSERT INTO whole VALUES (1), (2);");
    auto two = Database::Open(second, Database::Mode::Create);
    two.Exec(real + "INSERT INTO real VALUES (0.5, 1);");
    auto empty = Database::Open(":memory:", Database::Mode::Create);
    empty.Exec(whole + real);
    const std::string sum = "SELECT sum(x) FROM real WHERE k = 1", count = "SELECT sum(x) FROM whole",
                      both = "SELECT sum(w.x * r.x) FROM whole w JOIN real r ON r.k = w.x";
    const std::string planned = SummaryReaders::Plan(empty.handle(), sum);
    ASSERT_NE(planned.find("ix_real"), std::string::npos) << planned;

    SummaryReaders readers("PRAGMA cache_size=-2000;",
                           {{count, "a plan never seen", {first}, true},
                            {sum, planned, {second}, false},
                            {both, SummaryReaders::Plan(empty.handle(), both), {first, second}, false},
                            {sum, "a plan never seen", {second}, false},
                            {sum, "a plan never seen", {second}, true},
                            {"SELECT x FROM nowhere", "", {first}, false}},
                           2);
    // A part's summaries wait for the part.
    EXPECT_THROW(readers.Take(1), std::logic_error);
    readers.Ready(first);
    // Whole numbers, exact in any order: read with whatever plan.
    EXPECT_EQ(Value(readers.Take(0)), 3);

    two.Exec("INSERT INTO real VALUES (0.25, 1);");
    readers.Ready(second);
    // Real sums are read with the plan they have on the set, the order their values are added in.
    EXPECT_EQ(Value(readers.Take(1)), 0.75);
    EXPECT_EQ(Value(readers.Take(2)), 0.75);
    // Otherwise the writer computes them itself, and so it does with whole numbers that came out real.
    EXPECT_FALSE(readers.Take(3));
    EXPECT_FALSE(readers.Take(4));
    EXPECT_THROW(readers.Take(5), catalog::db::Error);
    EXPECT_THROW(readers.Take(1), std::logic_error);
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
