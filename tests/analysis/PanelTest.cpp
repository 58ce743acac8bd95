// The analysis panel: tabs and their conditions, period choices, the books' start date, zoom.
#include "AnalysisFixture.h"

namespace analysistest {
namespace {

using analysis::AnalysisPanel;

std::vector<std::string> Items(const forms::ComboBox& list) {
    std::vector<std::string> items;
    for (int i = 0; i < list.ListCount(); ++i) items.push_back(list.List(i));
    return items;
}

class AnalysisPanelTest : public AnalysisTest {};

TEST_F(AnalysisPanelTest, EachTabShowsItsConditionsWithTheirDefaults) {
    Main().Execute(
        "insert into t_Currency (FCurrencyID, FNumber, FName) values (1, 'RMB', '人民币'), (2, 'USD', "
        "'美元')");
    AnalysisPanel& p = Panel();
    struct Case {
        int16_t tab;
        bool sj, dj, dx;
        std::string djCaption;
        std::vector<std::string> djItems, dxItems;
    };
    const std::vector<Case> cases = {
        {0, true, true, true, "单据", {"出库单", "发票"}, {"物料", "客户", "部门", "业务员"}},
        {1, true, true, true, "币别", {"人民币", "美元"}, {"客户", "供应商"}},
        {2, false, false, false, "", {}, {}},
        {3, true, false, false, "", {}, {}},
        {4, false, false, true, "", {}, {"超储", "短缺"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        p.SetAnalysisFilters(c.tab);
        EXPECT_EQ(p.lblSJ.Visible(), c.sj);
        EXPECT_EQ(p.cboSJ.Visible(), c.sj);
        EXPECT_EQ(p.lblDJ.Visible(), c.dj);
        EXPECT_EQ(p.cboDJ.Visible(), c.dj);
        EXPECT_EQ(p.lblDX.Visible(), c.dx);
        EXPECT_EQ(p.cboDX.Visible(), c.dx);
        if (c.sj) {
            EXPECT_EQ(p.cboSJ.ListCount(), 13);
            EXPECT_EQ(p.cboSJ.Text(), "本日");
        }
        if (c.dj) {
            EXPECT_EQ(p.lblDJ.Caption(), c.djCaption);
            EXPECT_EQ(Items(p.cboDJ), c.djItems);
            EXPECT_EQ(p.cboDJ.ListIndex(), 0);
        }
        if (c.dx) {
            EXPECT_EQ(Items(p.cboDX), c.dxItems);
            EXPECT_EQ(p.cboDX.ListIndex(), 0);
        }
        EXPECT_EQ(p.fpSpread.Visible(), c.tab == 3);
        EXPECT_EQ(p.lblNoData.Visible(), c.tab != 3);
        for (int i = 0; i <= 4; ++i)
            EXPECT_EQ(p.picWork[i].BackColor(),
                      i == c.tab ? win32::RGB(255, 255, 255) : win32::RGB(228, 242, 255));
    }
    EXPECT_EQ(p.cboDJ.ItemData(1), 2);
}

}  // namespace
}  // namespace analysistest
