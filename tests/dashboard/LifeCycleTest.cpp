// The dashboard's life cycle in a started console: load, the first build while maximised, activations,
// keys, closing and unload.
#include <gtest/gtest.h>

#include "WindowFixture.h"

namespace {

using Names = std::vector<std::string>;

class LifeCycle : public dashboardtest::DashboardWindow {};

TEST_F(LifeCycle, StartUpBuildsTheDashboardAtItsFirstMaximisedActivation) {
    Catalogue(201, "资产负债表");
    Catalogue(202, "科目余额表");
    Choose({202});
    MDIMain& mainWindow = StartMain();
    dlgDataFlow& dash = Dash();
    EXPECT_TRUE(startup::Process().g_bDashboardReady);
    EXPECT_TRUE(startup::Process().g_bDashboardActive);
    EXPECT_TRUE(dash.picBack.Visible());
    EXPECT_FALSE(dash.m_bFirstActivate);
    EXPECT_EQ(win32::GetWindowText(mainWindow.hWnd()), "翎川QAV蓝版米德报表 - [主界面]");
    EXPECT_EQ(main->Execute("select * from t_Rpt_Content_Mird")->RecordCount(), 2) << "report table in step";

    Names left;
    dash.lblLeft.ForEach([&](int, forms::Label& l) { left.push_back(l.Caption() + " " + l.Tag()); });
    EXPECT_EQ(left, (Names{"供应商 1|1|1", "客户 1|1|2", "采购价格资料 1|1|3", "销售价格资料 1|1|4",
                           "物料 1|1|5", "会计科目 1|1|6"}));
    EXPECT_EQ(ListCaptions(),
              (Names{"采购订单序时簿", "销售订单序时簿", "外购入库单序时簿", "即时库存查询", "科目余额表"}));
    EXPECT_EQ(dash.lblSub[4].Tag(), "7202;QAVTestRpt.Report;gl;Rpt=202;科目余额表;1");
    EXPECT_EQ(dash.lblBottom[1].Tag(), "7201;QAVTestRpt.Report;gl;Rpt=201;资产负债表;1");
    EXPECT_EQ(dash.lblBottom[0].Tag(), "0|3|5");
    EXPECT_TRUE(dash.lblBack.Visible()) << "the first row is highlighted from the start";
    EXPECT_EQ(dash.lblBack.Top(), dash.lblSub[0].Top() - 80);
}

}  // namespace
