// The way rows of a demo set travel to the database: batches keep their values and order, and a writer thread
// neither loses rows nor swallows the database's error.
#include "tools/DemoRows.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tools/ThreadedSink.h"

namespace {

using demodata::RowBatch;
using demodata::Table;

// Keeps "table:first value:last value" of every row it is given; fails on the row whose first value is
// failAt.
class RecordingSink : public demodata::RowSink {
public:
    explicit RecordingSink(long failAt = -1) : failAt_(failAt) {}
    void Write(RowBatch& rows) override {
        for (std::size_t r = 0; r < rows.Rows(); ++r) {
            auto cells = rows.CellsOf(r);
            if (cells.front().i == failAt_) throw std::runtime_error("disk full");
            const auto& last = cells.back();
            std::string value = last.kind == RowBatch::Cell::Kind::Text   ? std::string(rows.Text(last))
                                : last.kind == RowBatch::Cell::Kind::Null ? "null"
                                                                          : std::to_string(last.i);
            seen.push_back(std::string(demodata::Describe(rows.TableOf(r)).name) + ":" +
                           std::to_string(cells.front().i) + ":" + value);
        }
        rows.Clear();
    }
    void Finish() override { finished = true; }

    std::vector<std::string> seen;
    bool finished = false;

private:
    long failAt_;
};

void SaleStyle(demodata::RowWriter& out, int id) {
    out.Row(Table::SaleStyle).Put(id).Put("style " + std::to_string(id));
}

TEST(DemoRows, AppendedRowsKeepTheirTextsAndLateValues) {
    RowBatch held;
    held.Add(Table::SaleStyle).Put(7).Put("seven");
    held.Add(Table::Currency).Put(1).Put("RMB").Put("人民币").Put(1.0).Put(0);
    held.LastOf(1) = RowBatch::Cell::Integer(1);  // decided after the row was made

    RecordingSink sink;
    demodata::RowWriter out(sink);
    SaleStyle(out, 1);
    out.Append(held);
    SaleStyle(out, 2);
    out.Flush();
    EXPECT_EQ(sink.seen, (std::vector<std::string>{"t_SaleStyle:1:style 1", "t_SaleStyle:7:seven",
                                                   "t_Currency:1:1", "t_SaleStyle:2:style 2"}));

    // Rows picked one by one from a batch, behind rows of their own.
    RowBatch picked;
    picked.Add(Table::SaleStyle).Put(3).Put("three");
    picked.AppendRow(held, 1);
    picked.AppendRow(held, 0);
    ASSERT_EQ(picked.Rows(), 3u);
    EXPECT_EQ(picked.TableOf(1), Table::Currency);
    EXPECT_EQ(picked.Text(picked.CellsOf(1)[2]), "人民币");
    EXPECT_EQ(picked.CellsOf(1)[3].r, 1.0);
    EXPECT_EQ(picked.Text(picked.CellsOf(2)[1]), "seven");
    EXPECT_EQ(picked.Text(picked.CellsOf(0)[1]), "three");
}

TEST(DemoRows, ARowWithTooFewOrTooManyValuesIsRefused) {
    RowBatch rows;
    rows.Add(Table::SaleStyle).Put(1);
    EXPECT_THROW(rows.Add(Table::SaleStyle), std::logic_error);

    RecordingSink sink;
    demodata::RowWriter out(sink);
    out.Row(Table::SaleStyle).Put(1).Put("a").Null();
    EXPECT_THROW(out.Flush(), std::logic_error);
    EXPECT_TRUE(sink.seen.empty());
}

TEST(DemoRows, TheWriterThreadStoresEveryRowInOrder) {
    RecordingSink inner;
    {
        demodata::ThreadedSink writer(inner, 2);
        demodata::RowWriter out(writer, 8);  // a new batch every four rows
        for (int id = 1; id <= 1000; ++id) SaleStyle(out, id);
        out.Flush();
        writer.Finish();
    }
    ASSERT_EQ(inner.seen.size(), 1000u);
    for (int id = 1; id <= 1000; ++id)
        ASSERT_EQ(inner.seen[id - 1], "t_SaleStyle:" + std::to_string(id) + ":style " + std::to_string(id));
    EXPECT_TRUE(inner.finished);
}

TEST(DemoRows, TheDatabasesErrorReachesTheGeneratorAndNothingIsFinished) {
    RecordingSink inner(/*failAt=*/500);
    demodata::ThreadedSink writer(inner, 2);
    demodata::RowWriter out(writer, 8);
    auto run = [&] {
        for (int id = 1; id <= 1000; ++id) SaleStyle(out, id);
        out.Flush();
        writer.Finish();
    };
    EXPECT_THROW(run(), std::runtime_error);
    EXPECT_FALSE(inner.finished);
    EXPECT_EQ(inner.seen.size(), 499u);
}

}  // namespace
