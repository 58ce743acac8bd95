// The dashboard's report table in step with the catalogue, its entry recordsets and the account-set settings.
#include <gtest/gtest.h>

#include "ado/ConsoleDatabases.h"
#include "dashboard/ReportTables.h"
#include "runtime/Conversion.h"
#include "support/FakeComponent.h"

namespace dashboard {
namespace {

// The fake AppConnection's Execute runs its SQL on the account set, so code that goes through that
// component reads the same rows as the test.
class ReportTables : public adotest::ConsoleDatabases {
protected:
    void SetUp() override {
        ConsoleDatabases::SetUp();
        appConnection->Runs("Execute",
                            [this](com::Args& a) { return vb::Variant(main->Execute(vb::CStr(a[0]))); });
    }
    // Adds a catalogue report; visible is its FVisibleInList flag, '1' or '0'.
    void Catalogue(int id, const std::string& name, const std::string& visible,
                   const std::string& english = "") {
        main->Execute(
            "insert into t_Rpt_Content (FRptID, FRptName, FRptName_EN, FSysName, FOwner, FRptType, "
            "FVisibleInList) "
            "values (?, ?, ?, 'GL', 1, 1, ?)",
            {id, name, english, visible});
    }
    std::vector<std::string> Table(const char* field) {
        return Texts(*main->Execute("select * from t_Rpt_Content_Mird order by FRptID"), field);
    }
    qavtest::FakeComponent appConnection{"QAVConnection.AppConnection"};
};

TEST_F(ReportTables, SyncCopiesVisibleReportsUnchosenDropsHiddenOnesAndFollowsRenames) {
    Catalogue(101, "资产负债表", "1", "Balance");
    Catalogue(102, "利润表", "1");
    Catalogue(103, "隐藏表", "0");
    // Visible reports are copied unchosen, with FVisibleInList '0'. Report 103 is hidden and is
    // not copied.
    SyncMirdReportTable(*main);
    EXPECT_EQ(Table("FRptName"), (std::vector<std::string>{"资产负债表", "利润表"}));
    EXPECT_EQ(Table("FVisibleInList"), (std::vector<std::string>{"0", "0"}));

    // A chosen report hidden by the catalogue leaves with its choice and returns unchosen.
    main->Execute("update t_Rpt_Content_Mird set FVisibleInList='1'");
    // Hiding 101 in the catalogue removes its row, choice included.
    main->Execute("update t_Rpt_Content set FVisibleInList='0' where FRptID=101");
    SyncMirdReportTable(*main);
    EXPECT_EQ(Table("FRptName"), std::vector<std::string>{"利润表"});
    main->Execute(
        "update t_Rpt_Content set FVisibleInList='1', FRptName='资产负债表(新)', FRptName_EN='BS' "
        "where FRptID=101");
    // Report 101 comes back as a new row, unchosen, and picks up the new names. Report 102 keeps
    // its choice.
    SyncMirdReportTable(*main);
    EXPECT_EQ(Table("FRptName"), (std::vector<std::string>{"资产负债表(新)", "利润表"}));
    EXPECT_EQ(Table("FVisibleInList"), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(Table("FRptName_EN"), (std::vector<std::string>{"BS", ""})) << "copied once, not followed";
}

TEST_F(ReportTables, EntryRecordsetsHoldTheShownRowsOfEachKindInOrder) {
    // Forder 9 moves 供应商 to the end of its recordset, which shows that the rows come in Forder
    // order.
    local->Execute("update ElementPosition set Forder = 9 where FQAVCaption = '供应商'");
    ado::RecordsetPtr sub, left;
    OpenElementRecordsets(local, sub, left);
    ASSERT_TRUE(sub && left);
    EXPECT_EQ(Texts(*sub, "FQAVCaption"), (std::vector<std::string>{"采购订单序时簿", "销售订单序时簿",
                                                                    "外购入库单序时簿", "即时库存查询"}));
    EXPECT_EQ(Texts(*left, "FQAVCaption"), (std::vector<std::string>{"客户", "采购价格资料", "销售价格资料",
                                                                     "物料", "会计科目", "供应商"}));

    ado::RecordsetPtr keptSub = sub, keptLeft = left;
    // Without a connection, both recordsets are left as they were.
    OpenElementRecordsets(nullptr, sub, left);
    EXPECT_EQ(sub, keptSub);
    EXPECT_EQ(left, keptLeft);
}

TEST_F(ReportTables, ProfileValueReadsTheLeadingNumberAndFallsBackToZero) {
    // Numbers round half to even, so 2.5 gives 2 and 3.5 gives 4. 70000 is beyond int16_t and
    // gives 0, as does text with no leading number.
    const std::pair<const char*, int16_t> cases[] = {
        {" 3 ", 3}, {"12abc", 12}, {"2.5", 2}, {"3.5", 4}, {"", 0}, {"abc", 0}, {"70000", 0}, {"-4", -4},
    };
    for (const auto& [stored, expected] : cases) {
        // The table is cleared each time, so the lookup finds only this case's row.
        main->Execute("delete from t_SystemProfile");
        main->Execute("insert into t_SystemProfile (FCategory, FKey, FValue) values ('GL', 'AccountType', ?)",
                      {std::string(stored)});
        EXPECT_EQ(GetProfileValue("GL", "AccountType"), expected) << '"' << stored << '"';
    }
    EXPECT_EQ(GetProfileValue("General", "CompanyType"), 0) << "missing row";
    // A failure to create the component still yields 0 rather than an error.
    appConnection.FailsToCreate(vb::Error(429));
    EXPECT_EQ(GetProfileValue("GL", "AccountType"), 0) << "no component";
}

}  // namespace
}  // namespace dashboard
