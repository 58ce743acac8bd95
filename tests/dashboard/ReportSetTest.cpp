// The report settings dialog: its grids, moves, search, save with both transactions, defaults and closing.
#include <gtest/gtest.h>

#include "DashboardFixture.h"
#include "dashboard/frmReportSet.h"
#include "runtime/Strings.h"

namespace {

using Names = std::vector<std::string>;

// Two catalogue reports exist and only 102 starts out chosen, so the right grid begins with the
// shown entries followed by 利润表.
class ReportSet : public dashboardtest::DashboardTest {
protected:
    void SetUp() override {
        DashboardTest::SetUp();
        Catalogue(101, "资产负债表");
        Catalogue(102, "利润表");
        ReportTable({102});
    }
    // Rows run from 1 to MaxRows; row 0 is the header.
    static Names Column(const controls::Spread& grid, int col = 1) {
        Names out;
        for (int32_t r = 1; r <= grid.MaxRows(); ++r) out.push_back(grid.GetText(col, r));
        return out;
    }
    // Reads from the local file the entries of this kind that have FisShow '1', in their stored
    // order.
    Names Shown() {
        return Texts(*local->Execute("select FQAVCaption from ElementPosition where FAppType=0 and "
                                     "FDetailFuncType=3 and FisShow='1' order by Forder"),
                     "FQAVCaption");
    }
    // Report choices live in the account set and are reached through the main connection.
    Names ChosenReports() {
        return Texts(*main->Execute("select FRptName from t_Rpt_Content_Mird where FVisibleInList='1' "
                                    "order by FRptID"),
                     "FRptName");
    }
    frmReportSet dlg;
};

// Each grid lists entries first and reports after. Hidden column 5 tells reports (1) from entries
// (0), and column 2 of a report row holds its FRptID.
TEST_F(ReportSet, GridsListEntriesThenReportsWithTheirKeysHidden) {
    dlg.Load();
    EXPECT_EQ(Column(dlg.fpLeft),
              (Names{"销售出库单序时簿", "销售发票序时簿", "收款单序时簿", "付款单序时簿", "资产负债表"}));
    EXPECT_EQ(Column(dlg.fpRight),
              (Names{"采购订单序时簿", "销售订单序时簿", "外购入库单序时簿", "即时库存查询", "利润表"}));
    EXPECT_EQ(dlg.fpRight.GetText(1, 0), "报表名称");
    for (int c = 2; c <= 5; ++c) EXPECT_TRUE(dlg.fpRight.ColHidden(c));
    EXPECT_EQ(Column(dlg.fpRight, 5), (Names{"0", "0", "0", "0", "1"}));
    EXPECT_EQ(dlg.fpRight.GetText(2, 5), "102");
    EXPECT_EQ(dlg.fpRight.GetText(4, 3), "3");
}

TEST_F(ReportSet, MovesKeepOrderOneByOneAndReverseWhenAllAtOnce) {
    dlg.Load();
    // cmdAdd moves the left grid's active row and a double click moves the clicked row; each one
    // lands at the end of the right grid.
    dlg.fpLeft.SetActiveCell(1, 2);
    dlg.cmdAdd.Click();                // 销售发票序时簿
    dlg.fpLeft.DoubleClickCell(1, 1);  // 销售出库单序时簿
    EXPECT_EQ(Column(dlg.fpRight).back(), "销售出库单序时簿");
    EXPECT_EQ(Column(dlg.fpRight)[5], "销售发票序时簿");
    // Moving everything back takes the right grid's last row first, so the right grid's first row
    // ends up last on the left.
    dlg.cmdDeleteAll.Click();
    EXPECT_EQ(dlg.fpRight.MaxRows(), 0);
    EXPECT_EQ(Column(dlg.fpLeft).back(), "采购订单序时簿") << "the last row moves first";
    dlg.cmdDelete.Click();  // nothing left to move
    // Ten rows in all, since five start on each side.
    dlg.cmdAddAll.Click();
    EXPECT_EQ(dlg.fpLeft.MaxRows(), 0);
    dlg.cmdAddAll.Click();  // an empty grid moves nothing
    EXPECT_EQ(dlg.fpRight.MaxRows(), 10);
}

TEST_F(ReportSet, SaveStoresTheRightGridAndOrdersEntriesByTheirRowInIt) {
    dlg.Load();
    dlg.cmdDeleteAll.Click();
    // Right grid: 销售出库单序时簿, 资产负债表, 付款单序时簿.
    for (const char* name : {"销售出库单序时簿", "资产负债表", "付款单序时簿"}) {
        // Typing in the search box makes the first matching left row active, and cmdAdd then moves
        // that row.
        dlg.txtLeft.SetText(name);
        dlg.cmdAdd.Click();
    }
    Script().Answer(forms::vbOK, "保存成功!");
    // Saving writes each entry's row number in the right grid as its order, so 付款单序时簿 in row 3
    // gets Forder 3. The report in row 2 is stored in the account set instead.
    dlg.cmdOK.Click();
    EXPECT_EQ(Shown(), (Names{"销售出库单序时簿", "付款单序时簿"}));
    EXPECT_EQ(Texts(*local->Execute("select Forder from ElementPosition where FisShow='1' and FAppType=0 and "
                                    "FDetailFuncType=3 order by Forder"),
                    "Forder"),
              (Names{"<number>", "<number>"}));
    EXPECT_EQ(Scalar(*local, "select Forder from ElementPosition where FQAVCaption='付款单序时簿'"),
              vb::Variant(3));
    EXPECT_EQ(ChosenReports(), Names{"资产负债表"});
    EXPECT_TRUE(dlg.HasSaved());
    EXPECT_TRUE(dlg.Unload()) << "saved: no question";
}

// Nothing moved, so HasSaved stays false even though the save box reports success.
TEST_F(ReportSet, SaveWithoutMovesSucceedsButAsksForNoReLogin) {
    dlg.Load();
    Script().Answer(forms::vbOK, "保存成功!");
    dlg.cmdOK.Click();
    EXPECT_FALSE(dlg.HasSaved());
}

TEST_F(ReportSet, FailedSaveRollsBackBothDatabasesAndKeepsTheMove) {
    dlg.Load();
    dlg.cmdDeleteAll.Click();
    // The recreated table lacks FVisibleInList, so storing the report choices fails and the local
    // entries' update is rolled back with it.
    main->Execute("drop table t_Rpt_Content_Mird");
    main->Execute("create table t_Rpt_Content_Mird (FRptID int, FRptName nvarchar(10), FRptType int)");
    Script().Answer(forms::vbOK, "保存失败!");
    dlg.cmdOK.Click();
    EXPECT_EQ(Shown().size(), 4u) << "the entries' update was rolled back";
    EXPECT_FALSE(dlg.HasSaved());
    EXPECT_EQ(Script().Boxes().back().icon, forms::vbInformation);

    // Without an account connection, the save must still end at the failure box.
    startup::Process().g_cnMain.reset();
    Script().Answer(forms::vbOK, "保存失败!");
    dlg.cmdOK.Click();
}

// On a server set the account set's commit can fail after the local file's (the server refuses the work at
// commit, or the connection drops on the way): the local change is put back.
class ReportSetOnServer : public ReportSet {
protected:
    adotest::Engine engine() const override { return adotest::Engine::Server; }
};

TEST_F(ReportSetOnServer, AnAccountCommitFailingAfterTheLocalOneUndoesTheLocalChange) {
    // The trigger is deferred, so the exception fires at COMMIT rather than at the UPDATE, after
    // the local file has already committed.
    main->ExecuteNative(
        "CREATE FUNCTION refuse_at_commit() RETURNS trigger LANGUAGE plpgsql AS"
        " $$BEGIN RAISE EXCEPTION 'refused at commit'; END$$;"
        "CREATE CONSTRAINT TRIGGER refuse AFTER UPDATE ON t_Rpt_Content_Mird DEFERRABLE INITIALLY DEFERRED"
        " FOR EACH ROW EXECUTE FUNCTION refuse_at_commit()");
    const Names shown = Shown();
    dlg.Load();
    dlg.cmdDeleteAll.Click();
    Script().Answer(forms::vbOK, "保存失败!");
    dlg.cmdOK.Click();
    EXPECT_EQ(Shown(), shown);
    EXPECT_EQ(Texts(*local->Execute("select Forder from ElementPosition where FisShow='1' and FAppType=0 and "
                                    "FDetailFuncType=3 order by Forder"),
                    "Forder")
                  .size(),
              shown.size());
    EXPECT_EQ(ChosenReports(), (Names{"利润表"}));
    EXPECT_FALSE(dlg.HasSaved());
    EXPECT_EQ(Script().Boxes().size(), 1u);  // the local file was put back: nothing more to tell
}

TEST_F(ReportSetOnServer, ReportChoicesAreSharedByTheStationsAndEntryChoicesStayWithEach) {
    // A second station: its own local file, its own connection to the same set.
    const auto otherFile = home.path() / "station2" / "QAV_Mird.dat";
    std::filesystem::create_directories(otherFile.parent_path());
    adotest::MakeDatabase(otherFile, adotest::ReadResource("sql/local_file.sql"));
    const auto otherLocal = Open(adotest::LocalConnection(otherFile)), otherMain = Open(account);

    dlg.Load();
    dlg.cmdDeleteAll.Click();
    for (const char* name : {"资产负债表", "收款单序时簿"}) {
        dlg.txtLeft.SetText(name);
        dlg.cmdAdd.Click();
    }
    Script().Answer(forms::vbOK, "保存成功!");
    dlg.cmdOK.Click();
    ASSERT_TRUE(dlg.HasSaved());

    // Swapping the process-wide connections makes the next dialog read through the second station.
    startup::Process().g_cnLocal = otherLocal;
    startup::Process().g_cnMain = otherMain;
    frmReportSet second;
    second.Load();
    // The second station keeps the delivered entries of its own file but sees 资产负债表 chosen,
    // because report choices are stored in the shared account set.
    EXPECT_EQ(Column(second.fpRight),
              (Names{"采购订单序时簿", "销售订单序时簿", "外购入库单序时簿", "即时库存查询", "资产负债表"}));
    EXPECT_EQ(Shown(), (Names{"收款单序时簿"}));  // the first station's own file
}

// Every entry is shown at first, eight in all.
TEST_F(ReportSet, DefaultsRestoreTheDeliveredEntriesAndHideEveryReport) {
    local->Execute("update ElementPosition set FisShow='1' where FAppType=0 and FDetailFuncType=3");
    dlg.Load();
    // Answering No leaves all eight entries shown.
    Script().Answer(forms::vbNo, "是否确认恢复为默认设置?");
    dlg.cmdReset.Click();
    EXPECT_EQ(Shown().size(), 8u);
    Script().Answer(forms::vbYes, "是否确认恢复为默认设置?");
    dlg.cmdReset.Click();
    EXPECT_EQ(Shown(), (Names{"采购订单序时簿", "销售订单序时簿", "外购入库单序时簿", "即时库存查询"}));
    EXPECT_TRUE(ChosenReports().empty());
    EXPECT_EQ(dlg.fpRight.MaxRows(), 4);
    // The left grid holds the four entries now hidden plus both reports.
    EXPECT_EQ(dlg.fpLeft.MaxRows(), 6);
    EXPECT_TRUE(dlg.HasSaved());
    EXPECT_TRUE(dlg.Unload());
    EXPECT_EQ(Script().Boxes().back().title, "翎川提示");
}

TEST_F(ReportSet, ClosingAfterAMoveAsksToSave) {
    dlg.Load();
    // One entry moves right, making six rows there; after the save, Shown counts five.
    dlg.cmdAdd.Click();
    // Cancel keeps the dialog open and leaves the move in place.
    Script().Answer(forms::vbCancel, "数据已改动,是否保存?");
    EXPECT_FALSE(dlg.Unload());
    EXPECT_EQ(dlg.fpRight.MaxRows(), 6);
    Script().Answer(forms::vbYes, "数据已改动,是否保存?");
    Script().Answer(forms::vbOK, "保存成功!");
    EXPECT_TRUE(dlg.Unload());
    EXPECT_EQ(Shown().size(), 5u);
    EXPECT_TRUE(dlg.HasSaved());
}

TEST_F(ReportSet, SearchScrollsToTheFirstNameThatContainsTheText) {
    main->Execute(
        "insert into t_Rpt_Content_Mird (FRptID, FRptName, FSysName, FOwner, FRptType, FVisibleInList) "
        "values (103, 'Cash Report', 'GL', 1, 1, '0')");
    dlg.Load();
    // The search trims the text and ignores case. So "  cash " finds Cash Report, the last left
    // row, scrolls it to the top and makes it active.
    dlg.txtLeft.SetText("  cash ");
    EXPECT_EQ(dlg.fpLeft.TopRow(), dlg.fpLeft.MaxRows());
    EXPECT_EQ(dlg.fpLeft.ActiveRow(), dlg.fpLeft.MaxRows());
    dlg.txtLeft.SetText("单序时簿");
    EXPECT_EQ(dlg.fpLeft.ActiveRow(), 1);
    dlg.txtLeft.SetText("没有");
    EXPECT_EQ(dlg.fpLeft.ActiveRow(), 1) << "no match changes nothing";
}

}  // namespace
