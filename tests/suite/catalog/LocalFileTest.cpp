// The local file as the build delivers it beside the console.
#include <gtest/gtest.h>

#include "SqlQuery.h"
#include "suite/catalog/Sqlite.h"

namespace {

using catalog::db::Database;
using qavtest::Rows;
using qavtest::SqlRows;

// Every test opens the delivered file read-only, so none of them can change the rows that another
// test checks.
Database OpenLocalFile() {
    return Database::Open(QAV_LOCAL_FILE, Database::Mode::ReadOnly);
}

TEST(LocalFile, LeftPanelLinksComeInPlaceOrder) {
    auto db = OpenLocalFile();
    // The console's own query for the left panel.
    auto rows =
        Rows(db, "Select * from ElementPosition where FDetailFuncType=1 and FisShow='1' order by Forder");
    SqlRows captions;
    // Rows returns every column as text, and column 3 of `select *` is taken as the caption. The
    // check therefore also depends on ElementPosition's column order.
    for (const auto& r : rows) captions.push_back({r[3]});
    EXPECT_EQ(captions,
              (SqlRows{{"供应商"}, {"客户"}, {"采购价格资料"}, {"销售价格资料"}, {"物料"}, {"会计科目"}}));
}

TEST(LocalFile, ReportListOffersShownAndHiddenFunctionEntries) {
    auto db = OpenLocalFile();
    auto shown = Rows(db,
                      "Select FQAVCaption, Forder from ElementPosition where FDetailFuncType=3 and "
                      "FisShow='1' order by Forder");
    auto hidden = Rows(db,
                       "Select * from ElementPosition where FAppType=0 and FDetailFuncType=3 and FisShow='0' "
                       "order by Forder");
    EXPECT_GE(shown.size(), 2u);
    EXPECT_GE(hidden.size(), 2u);
    // Shown report entries must be numbered 1, 2, 3… with no gap, compared as text. For example,
    // the third row (i = 2) must have Forder "3".
    for (std::size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i][1], std::to_string(i + 1)) << shown[i][0];
    // Report-list entries (type 3) exist only for app type 0, so filtering the hidden ones on
    // FAppType=0 above misses none.
    EXPECT_EQ(Rows(db, "select count(*) from ElementPosition where FDetailFuncType=3 and FAppType<>0"),
              (SqlRows{{"0"}}));
}

TEST(LocalFile, CashFlowStatementHasItsOwnKeyOutsideBothPanels) {
    auto db = OpenLocalFile();
    auto rows = Rows(db,
                     "Select FQAVCaption, FDetailFuncType, FClassName from ElementPosition "
                     "where FAppType=0 and FQAVSubID=3 and FQAVIndex=5 ");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "现金流量表");
    // Its function type is neither the left panel's (1) nor the report list's (3), so neither
    // query above lists it.
    EXPECT_NE(rows[0][1], "1");
    EXPECT_NE(rows[0][1], "3");
    EXPECT_FALSE(rows[0][2].empty());
}

TEST(LocalFile, EveryEntryHasOneKeyAComponentAndANumericFunctionId) {
    auto db = OpenLocalFile();
    // Grouping by the three key columns leaves a group only where two rows share a key. An empty
    // result means every key is unique.
    EXPECT_EQ(Rows(db,
                   "select FAppType, FQAVSubID, FQAVIndex from ElementPosition "
                   "group by 1, 2, 3 having count(*) > 1"),
              SqlRows{});
    // LIKE '%_._%' needs at least one character, a dot and another character, so a class name
    // without a dotted form fails. typeof rejects an id stored as text such as '12', even though
    // '12' > 0 would hold.
    EXPECT_EQ(Rows(db,
                   "select FQAVCaption from ElementPosition where FClassName not like '%_._%' "
                   "or typeof(FDetailFuncID) <> 'integer' or FDetailFuncID <= 0 or FFuncName = ''"),
              SqlRows{});
}

TEST(LocalFile, DefaultsHoldTheDeliveredRows) {
    auto db = OpenLocalFile();
    // The _BAK table must hold the same rows, column for column, in the same rowid order. Any edit
    // to ElementPosition without the same edit to _BAK fails here.
    EXPECT_EQ(Rows(db, "select * from ElementPosition order by rowid"),
              Rows(db, "select * from ElementPosition_BAK order by rowid"));
}

}  // namespace
