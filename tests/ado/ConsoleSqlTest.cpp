// Every SQL text the console sends, run on real account-set and local files with the transactions it uses.
#include <gtest/gtest.h>

#include "ado/AdoError.h"
#include "ado/ConsoleDatabases.h"
#include "runtime/Conversion.h"
#include "runtime/Strings.h"
#include "support/ErrorOf.h"

namespace ado {
namespace {

using vb::Variant;

// Each test runs once per engine of the parameter, with main on the account set and local on the
// local file. The helpers send the console's statements in the console's own text, spaces and
// letter case included, so a test fails if either engine reads that text differently.
class ConsoleSql : public adotest::ConsoleDatabasesOnEngines {
protected:
    // The report catalogue: id, name, type, visible, English name.
    void Catalogue(int id, const std::string& name, int type, const std::string& visible,
                   const std::string& english = "") {
        // Values are bound in the order of the question marks: id, name, English name, type,
        // visible. The English name defaults to empty text, so a report given no English name
        // stores "" rather than Null. Year, period, owner and date are the same for every report.
        main->Execute(
            "insert into t_Rpt_Content (FRptID, FRptName, FRptName_EN, FSysName, FYear, FPeriod, FOwner, "
            "FRptType, "
            "FLastDate, FVisibleInList) values (?, ?, ?, 'GL', 2026, 1, 16394, ?, '2026-01-31 10:15:00', ?)",
            {id, name, english, type, visible});
    }

    // The four statements that keep the report table in step with the catalogue, in their order.
    void SyncMirdReportTable() {
        // The create script runs on every sync. The delete, insert and update below all name the
        // report table, so it must exist before them. The tests sync more than once, so they rely
        // on this succeeding when the table is already there.
        main->Execute(vb::Trim(adotest::kCreateReportTableScript));
        main->Execute(std::string("delete from t_Rpt_Content_Mird  where FRptID not in") +
                      "(select FRptID from t_Rpt_Content  where FRptType = 1 and  FVisibleInList='1' )");
        // The insert has no column list, so its select must list the report table's columns in
        // their order. The final literal '0' makes every newly copied report start unchosen. Rows
        // already present are skipped by the not-in test.
        main->Execute(
            std::string("insert into  t_Rpt_Content_Mird  ") +
            " select "
            "FRptID,FRptName,FRptName_Cht,FRptName_EN,FSysName,FYear,FPeriod,FOwner,FRptType,FRptData," +
            " FPrinterBuf,FLastOperator,FLastDate,F500,F1001,'0' from t_Rpt_Content  " +
            " where FRptType = 1 and  FVisibleInList='1' and " +
            " FRptID not in(select FRptID from t_Rpt_Content_Mird) ");
        // This update joins in the "update alias ... from" form. It copies only FRptName, so other
        // catalogue changes, such as the English name, never reach rows already copied.
        main->Execute(std::string("update t1 set  t1.FRptName=t2.FRptName ") +
                      "  from t_Rpt_Content_Mird t1,t_Rpt_Content t2  " +
                      " where t1.FRptID=t2.FRptID and t2.FRptType = 1 and  t2.FVisibleInList='1'");
    }

    // The report settings dialog's two grid fills on each connection (false: not shown; true: shown).
    std::vector<std::string> EntryGrid(bool shown) {
        // Both grids read entries of app type 0 and function type 3, split on FisShow and sorted
        // by Forder. The result is the caption of each row.
        auto rs = local->Execute(
            std::string("Select * from ") + "ElementPosition" +
            (shown ? " where FAppType=0 and FDetailFuncType=3 and FisShow='1' order by Forder"
                   : " where FAppType=0 and FDetailFuncType=3 and FisShow='0' order by Forder"));
        return Texts(*rs, "FQAVCaption");
    }
    std::vector<std::string> ReportGrid(bool shown) {
        // The table is named here in lower case, while the sync spells it t_Rpt_Content_Mird, and
        // both engines must find it. With no order by, the tests only compare lists where at most
        // one report qualifies.
        auto rs = main->Execute(std::string("Select * from  ") + "t_Rpt_Content_mird" +
                                (shown ? " where FRptType = 1 and  FVisibleInList='1'  "
                                       : " where FRptType = 1 and  FVisibleInList='0'  "));
        return Texts(*rs, "FRptName");
    }

    // One row of the right grid, as the save writes it: an entry (kind 0) or a report (kind 1).
    struct GridRow {
        // A kind of 0 is an entry. Any other value goes down the report branch of SaveStatements.
        int kind;
        // For an entry these are FAppType, FQAVSubID and FQAVIndex. For a report, only col2 (the
        // FRptID) is used. All three are spliced into the SQL as text.
        std::string col2, col3, col4;
    };
    // First every entry and every report is hidden on both connections. Then each right-grid row
    // is shown again. An entry's Forder is its 1-based grid position r, counting report rows too,
    // so entry positions can have gaps.
    void SaveStatements(const std::vector<GridRow>& right) {
        local->Execute(std::string("update ") + "ElementPosition" +
                       " set FisShow='0' where FAppType=0 and FDetailFuncType=3");
        main->Execute(std::string("update ") + "t_Rpt_Content_mird" +
                      " set FVisibleInList='0' where FRptType = 1 ");
        for (size_t r = 1; r <= right.size(); ++r) {
            const GridRow& row = right[r - 1];
            // An empty col2 on a report row leaves the statement ending in "FrptID=", which the
            // engine refuses. The save test uses this to force a failure on the account
            // connection.
            if (row.kind == 0)
                local->Execute(std::string("update ") + "ElementPosition" + " set FisShow='1',Forder=" +
                               std::to_string(r) + " where FAppType=" + row.col2 +
                               " and FQAVSubID=" + row.col3 + " and FQAVIndex=" + row.col4);
            else
                main->Execute(std::string("update ") + "t_Rpt_Content_mird" +
                              " set FVisibleInList='1' where FRptType = 1 " + " and FrptID=" + row.col2);
        }
    }
    // The save with its transactions: true when committed, false when rolled back after an error.
    bool Save(const std::vector<GridRow>& right) {
        // Both transactions are open before any statement runs, so the hide-all steps are undone
        // along with the rest on failure. Only a vb::Error is caught; any other exception leaves
        // both transactions open.
        local->BeginTrans();
        main->BeginTrans();
        try {
            SaveStatements(right);
            local->CommitTrans();
            main->CommitTrans();
            return true;
        } catch (const vb::Error&) {
            local->RollbackTrans();
            main->RollbackTrans();
            return false;
        }
    }

    void Profile(const std::string& category, const std::string& key, const std::string& value) {
        main->Execute("insert into t_SystemProfile (FCategory, FKey, FValue) values (?, ?, ?)",
                      {category, key, value});
    }
};

// These are the console's five start-up reads. Each must come back as text equal to the stored
// value, not as a number.
TEST_P(ConsoleSql, SetUpChecksReadTheFiveProfileValues) {
    Profile("IC", "StartYear", "2026");
    Profile("IC", "StartPeriod", "1");
    Profile("IC", "CurrentYear", "2026");
    Profile("IC", "CurrentPeriod", "3");
    Profile("ARAP", "Closed", "1");
    const std::pair<const char*, const char*> reads[] = {
        {"Select FValue from t_SystemProfile WHERE FCateGory='IC' AND FKey='StartYear'", "2026"},
        {"Select FValue from t_SystemProfile WHERE FCateGory='IC' AND FKey='StartPeriod'", "1"},
        {"Select FValue from t_SystemProfile WHERE FCateGory='IC' AND FKey='CurrentYear'", "2026"},
        {"Select FValue from t_SystemProfile WHERE FCateGory='IC' AND FKey='CurrentPeriod'", "3"},
        {"Select FValue from t_SystemProfile WHERE FCateGory='ARAP' AND FKey='Closed'", "1"},
    };
    for (const auto& [sql, value] : reads) EXPECT_EQ(Scalar(*main, sql), Variant(value)) << sql;
    // Once the ARAP row is deleted, the same read yields no record rather than an error.
    main->Execute("delete from t_SystemProfile where FCategory = 'ARAP'");
    EXPECT_TRUE(main->Execute(reads[4].first)->Eof());  // the caller reports a missing row
}

// The category and key both match whatever their letter case: "general"/"companytype" finds the
// "General"/"CompanyType" row. The value comes back with its spaces kept (" 3 ").
TEST_P(ConsoleSql, ProfileValueSelectFindsOneSettingWithoutRegardToCase) {
    Profile("General", "CompanyType", " 3 ");
    auto sql = [](const std::string& category, const std::string& key) {
        return "select * from t_systemprofile where FCategory='" + category + "' and fkey ='" + key + "'";
    };
    auto rs = main->Execute(sql("General", "CompanyType"));
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Fields()["FValue"].Value(), Variant(" 3 "));
    EXPECT_EQ(main->Execute(sql("general", "companytype"))->RecordCount(), 1);
    EXPECT_EQ(main->Execute(sql("GL", "AccountType"))->RecordCount(), 0);
}

// Only 101 and 102 are both type 1 and visible. 103 is hidden and 104 is type 2, so neither
// reaches the report table.
TEST_P(ConsoleSql, ReportTableIsCreatedAndKeptInStepWithTheCatalogue) {
    Catalogue(101, "资产负债表", 1, "1", "Balance Sheet");
    Catalogue(102, "利润表", 1, "1");
    Catalogue(103, "隐藏表", 1, "0");
    Catalogue(104, "凭证汇总表", 2, "1");

    // First load: created and filled with every visible type-1 report, none chosen.
    SyncMirdReportTable();
    auto rs = main->Execute("select * from t_Rpt_Content_Mird order by FRptID");
    // Texts walks the recordset to Eof, so MoveFirst on the next line is needed before reading
    // single fields.
    EXPECT_EQ(Texts(*rs, "FVisibleInList"), (std::vector<std::string>{"0", "0"}));
    rs->MoveFirst();
    EXPECT_EQ(rs->Fields()["FRptID"].Value(), vb::Long(101));
    EXPECT_EQ(rs->Fields()["FRptName_EN"].Value(), Variant("Balance Sheet"));
    EXPECT_EQ(rs->Fields()["FYear"].Value(), vb::Integer(2026));
    // The stored text '2026-01-31 10:15:00' comes back as one Date whose serial is the day's
    // serial plus the time's fraction.
    EXPECT_EQ(rs->Fields()["FLastDate"].Value(),
              Variant(vb::Date(vb::DateSerial(2026, 1, 31).serial + vb::TimeSerial(10, 15, 0).serial)));

    // A chosen report that the catalogue hides leaves, and comes back unchosen.
    main->Execute("update t_Rpt_Content_mird set FVisibleInList='1' where FRptType = 1  and FrptID=101");
    main->Execute("update t_Rpt_Content set FVisibleInList = '0' where FRptID = 101");
    SyncMirdReportTable();
    EXPECT_EQ(Texts(*main->Execute("select FRptName from t_Rpt_Content_Mird"), "FRptName"),
              std::vector<std::string>{"利润表"});
    main->Execute("update t_Rpt_Content set FVisibleInList = '1' where FRptID = 101");
    SyncMirdReportTable();
    EXPECT_EQ(Scalar(*main, "select FVisibleInList from t_Rpt_Content_Mird where FRptID = 101"),
              Variant("0"));

    // A rename follows; the English name does not.
    main->Execute(
        "update t_Rpt_Content set FRptName = '利润表(新)', FRptName_EN = 'Profit' where FRptID = 102");
    SyncMirdReportTable();
    auto renamed = main->Execute("select * from t_Rpt_Content_Mird where FRptID = 102");
    EXPECT_EQ(renamed->Fields()["FRptName"].Value(), Variant("利润表(新)"));
    // Report 102 was copied with an empty English name, and the sync's update touches only
    // FRptName, so "Profit" never arrives.
    EXPECT_EQ(renamed->Fields()["FRptName_EN"].Value(), Variant(""));
}

// These rows are the ones local_file.sql delivers. The test checks the four shown function-type-3
// entries and the six shown function-type-1 entries, each in Forder order.
TEST_P(ConsoleSql, EntryRecordsetsAndTheCashFlowRowOfTheLocalFile) {
    auto sub = local->Execute(
        "Select * from ElementPosition where FDetailFuncType=3 and FisShow='1' order by Forder");
    EXPECT_EQ(Texts(*sub, "FQAVCaption"), (std::vector<std::string>{"采购订单序时簿", "销售订单序时簿",
                                                                    "外购入库单序时簿", "即时库存查询"}));
    auto left = local->Execute(
        "Select * from ElementPosition where FDetailFuncType=1 and FisShow='1' order by Forder");
    EXPECT_EQ(Texts(*left, "FQAVCaption"), (std::vector<std::string>{"供应商", "客户", "采购价格资料",
                                                                     "销售价格资料", "物料", "会计科目"}));

    // A link finds its entry by key in the open recordset.
    sub->Filter("FAppType=0 and FQAVSubID=2 and FQAVIndex=3");
    ASSERT_EQ(sub->RecordCount(), 1);
    EXPECT_EQ(sub->Fields()["FClassName"].Value(), Variant("QAVStock.BillList"));
    EXPECT_EQ(sub->Fields()["FDetailFuncID"].Value(), vb::Long(6040201));

    auto cashFlow =
        local->Execute("Select * from ElementPosition where FAppType=0 and FQAVSubID=3 and FQAVIndex=5 ");
    ASSERT_EQ(cashFlow->RecordCount(), 1);
    EXPECT_EQ(cashFlow->Fields()["FQAVCaption"].Value(), Variant("现金流量表"));
}

// The entry grids come from the local file and the report grids from the account set. Only 102 is
// chosen after the sync.
TEST_P(ConsoleSql, ReportSettingsFillTheirGridsFromBothConnections) {
    Catalogue(101, "资产负债表", 1, "1");
    Catalogue(102, "利润表", 1, "1");
    SyncMirdReportTable();
    main->Execute("update t_Rpt_Content_mird set FVisibleInList='1' where FRptType = 1  and FrptID=102");
    EXPECT_EQ(EntryGrid(false), (std::vector<std::string>{"销售出库单序时簿", "销售发票序时簿",
                                                          "收款单序时簿", "付款单序时簿"}));
    EXPECT_EQ(EntryGrid(true), (std::vector<std::string>{"采购订单序时簿", "销售订单序时簿",
                                                         "外购入库单序时簿", "即时库存查询"}));
    EXPECT_EQ(ReportGrid(false), std::vector<std::string>{"资产负债表"});
    EXPECT_EQ(ReportGrid(true), std::vector<std::string>{"利润表"});
}

TEST_P(ConsoleSql, SaveCommitsBothConnectionsOrRollsBothBack) {
    Catalogue(101, "资产负债表", 1, "1");
    Catalogue(102, "利润表", 1, "1");
    SyncMirdReportTable();

    // A report between two entries: the entries keep their grid positions 1 and 3.
    ASSERT_TRUE(Save({{0, "0", "2", "5"}, {1, "102", "", ""}, {0, "0", "2", "1"}}));
    EXPECT_EQ(EntryGrid(true), (std::vector<std::string>{"销售出库单序时簿", "采购订单序时簿"}));
    EXPECT_EQ(Scalar(*local, "select Forder from ElementPosition where FQAVSubID=2 and FQAVIndex=1"),
              vb::Long(3));
    EXPECT_EQ(ReportGrid(true), std::vector<std::string>{"利润表"});

    // A failing statement on the account connection undoes the work of both.
    EXPECT_FALSE(Save({{0, "0", "2", "8"}, {1, "", "", ""}}));
    EXPECT_EQ(EntryGrid(true), (std::vector<std::string>{"销售出库单序时簿", "采购订单序时簿"}));
    EXPECT_EQ(ReportGrid(true), std::vector<std::string>{"利润表"});
}

TEST_P(ConsoleSql, ResetRestoresTheDeliveredEntriesAndHidesEveryReport) {
    Catalogue(102, "利润表", 1, "1");
    SyncMirdReportTable();
    // After this save, entry (0,2,7) is the only shown entry and report 102 is chosen.
    ASSERT_TRUE(Save({{0, "0", "2", "7"}, {1, "102", "", ""}}));

    // Only the local connection is put in a transaction. The report update on main runs on its own
    // and is kept whatever follows. The defaults come from ElementPosition_BAK and are renumbered
    // 1, 2, 3... in their Forder order.
    auto reset = [&](bool failLocally) {
        local->BeginTrans();
        try {
            local->Execute(std::string("update ") + "ElementPosition" +
                           " set FisShow='0' where FAppType=0 and FDetailFuncType=3");
            auto defaults =
                local->Execute(std::string("Select * from ") + "ElementPosition_BAK" +
                               " where FAppType=0 and FDetailFuncType=3 and FisShow='1' order by Forder");
            int i = 0;
            for (; !defaults->Eof(); defaults->MoveNext())
                local->Execute(std::string("update ") + "ElementPosition" +
                               " set FisShow='1',Forder=" + std::to_string(++i) +
                               " where FAppType=" + vb::CStr(defaults->Fields()["FAppType"].Value()) +
                               " and FQAVSubID=" + vb::CStr(defaults->Fields()["FQAVSubID"].Value()) +
                               " and FQAVIndex=" + vb::CStr(defaults->Fields()["FQAVIndex"].Value()));
            main->Execute(std::string("update ") + "t_Rpt_Content_mird" +
                          " set FVisibleInList='0' where FRptType = 1 ");
            // FNope is not a column of ElementPosition, so this statement fails after all the
            // reset work has run.
            if (failLocally) local->Execute("update ElementPosition set FNope = 1");
            local->CommitTrans();
        } catch (const vb::Error&) {
            local->RollbackTrans();
        }
    };
    // Local rolls back, so entry (0,2,7) is still the only shown entry. The report hide on main
    // was not in a transaction, so no report is shown.
    reset(true);  // the local work is undone; the account statement, outside any transaction, stays done
    EXPECT_EQ(EntryGrid(true), std::vector<std::string>{"收款单序时簿"});
    EXPECT_EQ(ReportGrid(true), std::vector<std::string>{});

    reset(false);
    EXPECT_EQ(EntryGrid(true), (std::vector<std::string>{"采购订单序时簿", "销售订单序时簿",
                                                         "外购入库单序时簿", "即时库存查询"}));
}

TEST_P(ConsoleSql, CurrencyAndPeriodSelects) {
    main->Execute(
        "insert into t_Currency (FCurrencyID, FNumber, FName, FIsBase) values "
        "(0, 'ALL', '综合本位币', 0), (1, 'RMB', '人民币', 1), (2, 'USD', '美元', 0)");
    // The id-0 row is kept out by FCurrencyID>0, leaving the two real currencies.
    auto currencies = main->Execute(" Select FCurrencyID,FName from t_Currency Where FCurrencyID>0 ");
    EXPECT_EQ(Texts(*currencies, "FName"), (std::vector<std::string>{"人民币", "美元"}));
    currencies->MoveFirst();
    EXPECT_EQ(currencies->Fields()["FCurrencyID"].Value(), vb::Long(1));

    main->Execute(
        "insert into t_PeriodDate values (2026, 1, '2026-01-01', '2026-01-31'), "
        "(2026, 2, '2026-02-01', '2026-02-28')");
    auto period = main->Execute(std::string("select FStartDate,FEndDate from t_PeriodDate where FYear=") +
                                "2026" + "  and FPeriod=" + "2");
    ASSERT_EQ(period->RecordCount(), 1);
    // Dates stored as 'YYYY-MM-DD' text come back as Date values equal to DateSerial of the same
    // day.
    EXPECT_EQ(period->Fields()["FStartDate"].Value(), Variant(vb::DateSerial(2026, 2, 1)));
    EXPECT_EQ(period->Fields()["FEndDate"].Value(), Variant(vb::DateSerial(2026, 2, 28)));
    // A year with no periods gives an empty recordset, not an error.
    EXPECT_TRUE(
        main->Execute("select FStartDate,FEndDate from t_PeriodDate where FYear=2025  and FPeriod=1")->Eof());
}

TEST_P(ConsoleSql, FavouriteClickIsCounted) {
    main->Execute(
        "insert into t_UserMenuStore (FInnerID, FUserID, FMenuName, FCaption, FFuncID, FClassName, "
        "FFuncName, FClickCount) values (7, 16394, 'mnBillDetail', '销售订单', '6030201', "
        "'QAVSale.BillList', '销售订单序时簿', 4)");
    int32_t affected = 0;
    // The second argument receives the number of rows the update changed. Here that is one, and
    // the count goes from 4 to 5.
    main->Execute(
        "update t_UserMenuStore set FClickCount = FClickCount+1 where FInnerID=" + std::to_string(7),
        &affected);
    EXPECT_EQ(affected, 1);
    EXPECT_EQ(Scalar(*main, "select FClickCount from t_UserMenuStore where FInnerID=7"), vb::Long(5));
}

// The receivables component opens the account set itself (from the login context) and builds #DATA there; the
// console re-runs the recordset's Source with another order on its own connection to the same file.
TEST_P(ConsoleSql, ComponentsTemporaryTableIsReachedFromTheAccountConnection) {
    // The batch is in the receivables component's dialect, with lines split by "\r\n". It drops
    // #DATA if present, creates it, fills it and selects it. The FSumSort 102 row is the total.
    const std::string batch =
        "IF OBJECT_ID('tempdb..#DATA') IS NOT NULL DROP TABLE #DATA\r\n"
        "CREATE TABLE #DATA (FSumSort int, FCustNumber nvarchar(30), FCustName nvarchar(80), FAmountFor "
        "money, "
        "FReceiveAmountFor money)\r\n"
        "INSERT INTO #DATA VALUES (0, 'C01', N'甲公司', 100, 30), (0, 'C02', N'乙公司', 50, 80), "
        "(0, 'C03', N'丙公司', 10, 5), (102, '', N'合计', 160, 115)\r\n"
        " SELECT * FROM #DATA Order by FSumSort,FCustNumber ";
    RecordsetPtr fromComponent;
    {
        // A separate session on the same account set, closed right after the batch. The recordset
        // comes from a client-cursor connection, and its rows are still read after this Close.
        auto component = Open(account);
        fromComponent = component->Execute(batch);
        component->Close();
    }
    EXPECT_EQ(Texts(*fromComponent, "FCustName"),
              (std::vector<std::string>{"甲公司", "乙公司", "丙公司", "合计"}));

    // The text comparison matches the component's final select whatever its letter case. With
    // start 1 and count -1, every occurrence is replaced. So whole is the entire batch with only
    // its ordering changed.
    const std::string whole =
        vb::Replace(fromComponent->Source(), " select * from #DATA order by FSUMSORT,fcustnumber ",
                    " SELECT * FROM #DATA Order by FReceiveAmountFor DESC ", 1, -1, vb::CompareMethod::Text);
    const std::string query = " SELECT * FROM #DATA Order by FReceiveAmountFor DESC ";
    // The first whole rebuilds #DATA on main's own session, so query alone then finds it there.
    // The second whole exercises the drop of an existing #DATA before it is made again.
    for (const std::string& source : {whole, query, whole}) {
        auto rs = main->Execute(source);
        // The filter hides the total row. Sorted by FReceiveAmountFor descending, the rows run 80,
        // 30, 5.
        rs->Filter("Fsumsort<>102");
        EXPECT_EQ(Texts(*rs, "FCustName"), (std::vector<std::string>{"乙公司", "甲公司", "丙公司"}))
            << source;
    }
}

// Every ConsoleSql test runs on the SQLite file and on the PostgreSQL server, named by EngineName.
INSTANTIATE_TEST_SUITE_P(Engines, ConsoleSql,
                         ::testing::Values(adotest::Engine::File, adotest::Engine::Server),
                         adotest::EngineName);

}  // namespace
}  // namespace ado
