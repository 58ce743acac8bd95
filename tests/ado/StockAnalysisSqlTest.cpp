// The inventory-status batch on a real account set: what counts, how warehouses are summed, and its cleanup.
#include <gtest/gtest.h>

#include "ado/ConsoleDatabases.h"
#include "analysis/StockAnalysisSql.h"
#include "runtime/Conversion.h"
#include "support/ErrorOf.h"

namespace ado {
namespace {

// Runs on both engines. SetUp fills a small account set: a deleted item (3), warehouses of types
// 500 and 503, and balances in ICInventory and POInventory.
class InventoryBatch : public adotest::ConsoleDatabasesOnEngines {
protected:
    void SetUp() override {
        ConsoleDatabases::SetUp();
        main->Execute(
            "insert into t_MeasureUnit (FMeasureUnitID, FNumber, FName, FCoefficient) values "
            "(1, 'pcs', '个', 1), (2, 'box', '箱', 12);"
            "insert into t_ICItem (FItemID, FNumber, FName, FUnitID, FStoreUnitID, FSecUnitID, FDeleted) "
            "values "
            "(1, '01.001', '螺丝', 1, 2, 0, 0), (2, '01.002', '螺母', 1, 1, 0, 0), (3, '01.003', '旧件', 1, "
            "1, 0, 1);"
            "insert into t_Stock (FItemID, FNumber, FName, FTypeID) values "
            "(1, 'CK01', '原料仓', 500), (2, 'CK02', '成品仓', 500), (3, 'CK03', '原料仓', 500), (4, 'VS01', "
            "'展厅', 503);"
            "insert into t_AuxItem (FItemID, FNumber, FName) values (1, 'A1', '红');"
            // Ordinary warehouses: a zero balance and a deleted material never count; warehouse 9 is unknown.
            "insert into ICInventory (FItemID, FStockID, FQty, FKFDate, FKFPeriod, FAuxPropID, FSecQty) "
            "values "
            "(1, 1, 100, '', 0, 1, 0), (2, 3, 50, '', 0, 0, 0), (1, 2, 30, '', 0, 0, 4), (2, 2, 0, '', 0, 0, "
            "0),"
            "(3, 2, 999, '', 0, 0, 0), (1, 9, 7, '', 0, 0, 0), (2, 2, 12.5, '2026-01-31', 30, 0, 0),"
            "(1, 1, 5, 'not a date', 10, 0, 0);"
            // Virtual warehouses, and an ordinary one that also holds balances here.
            "insert into POInventory (FItemID, FStockID, FQty, FStockTypeID) values "
            "(1, 4, 20, 503), (2, 1, 25, 500), (3, 4, 1000, 503), (2, 4, 0, 503);");
    }

    // Runs the batch once and returns the warehouse name and quantity of each row in the order the
    // batch gives. A Null name becomes "<null>".
    std::vector<std::pair<std::string, double>> Run() {
        auto rs = main->Execute(analysis::kInventoryStatusSql);
        std::vector<std::pair<std::string, double>> rows;
        for (; !rs->Eof(); rs->MoveNext()) {
            const vb::Variant name = rs->Fields()["Fstockname"].Value();
            rows.emplace_back(vb::IsNull(name) ? "<null>" : name.asString(),
                              vb::CDbl(rs->Fields()["sumQty"].Value()));
        }
        return rows;
    }
};

TEST_P(InventoryBatch, SumsBothInventoryTablesPerWarehouseNameLargestFirst) {
    // Warehouses 1 and 3 share a name, so they are summed together: 100 + 5 + 50 + 25 = 180. The
    // zero balances and item 3's 999 and 1000 drop out. Warehouse 9 has no row in t_Stock, so its
    // 7 has no name. The rows are ordered 180, 42.5, 20, 7.
    const std::vector<std::pair<std::string, double>> expected = {
        {"原料仓", 100 + 50 + 5 + 25}, {"成品仓", 30 + 12.5}, {"展厅", 20}, {"<null>", 7}};
    EXPECT_EQ(Run(), expected);
    EXPECT_EQ(Run(), expected);  // the temporary table went with the batch, so it runs again
    EXPECT_EQ(TemporaryTables(), vb::Long(0));
}

TEST_P(InventoryBatch, FailureHalfWayLeavesNoTemporaryTableBehind) {
    // With t_AuxItem renamed, the batch fails part way through.
    main->Execute("alter table t_AuxItem rename to t_AuxItemAway");
    EXPECT_NE(qavtest::ErrorOf([&] { Run(); }).Number(), 0);
    main->Execute("alter table t_AuxItemAway rename to t_AuxItem");
    // Once the name is restored, a full run still gives four rows.
    EXPECT_EQ(Run().size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Engines, InventoryBatch,
                         ::testing::Values(adotest::Engine::File, adotest::Engine::Server),
                         adotest::EngineName);

}  // namespace
}  // namespace ado
