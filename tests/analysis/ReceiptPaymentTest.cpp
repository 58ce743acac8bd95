// The receipts and payments analysis: its two filters in both modes, the refusals, and the re-ordered rows.
#include "AnalysisFixture.h"
#include "runtime/Clock.h"

namespace analysistest {
namespace {

using analysis::AnalysisPanel;

class ReceiptPayment : public AnalysisTest {
protected:
    // The profile puts the inventory system's current year and period equal to its start year and
    // period, with receivables and payables not closed;
    // RefusedWhileBooksAndReceivablesAreOutOfStep moves the current period to 4 to break that
    // match.
    ReceiptPayment() {
        // The inventory system is still in its start period; receivables and payables are initialised.
        Main().Execute(
            "insert into t_SystemProfile (FCategory, FKey, FValue) values ('IC', 'StartYear', '2026'), "
            "('IC', 'StartPeriod', '3'), ('IC', 'CurrentYear', '2026'), ('IC', 'CurrentPeriod', '3'), "
            "('ARAP', 'Closed', '0')");
        // Two currencies with IDs 1 and 2. Analysis mode defaults to the first one, as
        // FiltersOfAnalysisAndBoard shows. Run sets cboDJ to index 1, and the first test then
        // expects currency 2 with its name in the filter.
        Main().Execute(
            "insert into t_Currency (FCurrencyID, FNumber, FName) values (1, 'RMB', '人民币'), (2, 'USD', "
            "'美元')");
        // Every test starts with receivables and payables reported as initialised; the refusal
        // test switches this to false.
        system_->Returns("ArApInitialized", true);
        // The data component leaves its rows in #DATA, where the console's own connection sees them.
        Main().Execute(
            "create table #DATA (FSumSort int, FCustNumber nvarchar(20), FCustName nvarchar(80), "
            "FSupplyNumber nvarchar(20), "
            "FSupplyName nvarchar(80), FAmountFor decimal(18,2), FReceiveAmountFor decimal(18,2), "
            "FPayAmountFor "
            "decimal(18,2))");
        // The four detail rows have FSumSort 0 and received amounts 10, 50, 30 and 1. Taking the
        // largest three gives 乙 (50), 丙 (30) and 甲 (10). The paid amounts 5, 90, 1 and 40 give 供乙,
        // 供丁 and 供甲. The FSumSort 102 total row is never charted.
        Main().Execute(
            "insert into #DATA values (0, '01', '甲公司', '01', '供甲', 100, 10, 5), (0, '02', '乙公司', "
            "'02', '供乙', 200, 50, 90), "
            "(0, '03', '丙公司', '03', '供丙', 50, 30, 1), (0, '04', '丁公司', '04', '供丁', 10, 1, 40), "
            "(102, '', '合计', '', '合计', 360, 91, 136)");
        // Each report call returns a one-row recordset whose source is the query text held in the
        // fixture. Tests that replace that text change what the panel runs.
        data_->Runs("GetRpt131Data", [this](com::Args& a) { return Answer(a, customerSource_); });
        data_->Runs("GetRpt132Data", [this](com::Args& a) { return Answer(a, supplierSource_); });
    }
    ~ReceiptPayment() override {
        // #DATA is dropped after every test because each constructor creates it again.
        vb::Step([&] { Main().Execute("drop table #DATA"); });
    }

    vb::Variant Answer(com::Args& a, const std::string& source) {
        // The filter dictionary arrives as the second argument; the first is the props string,
        // checked in the first test.
        sentFilter_ = std::dynamic_pointer_cast<zpl::Dictionary>(a[1].asObject());
        sentByRef_ = a.isByRef(1);
        return vb::Variant(Rows({{"FSumSort", ado::adInteger}}, {{0}}, source));
    }

    // lblWork_Click already runs the analysis once with its default grouping. m_bSwitching stays
    // raised while both combos change, and the supplier test's single customer call shows those
    // changes asked nothing. imgSearch_Click then runs with the chosen grouping.
    void Run(int group) {
        Panel().lblWork_Click(1);
        Panel().m_bSwitching = true;
        Panel().cboDJ.SetListIndex(1);
        Panel().cboDX.SetListIndex(group);
        Panel().m_bSwitching = false;
        Panel().imgSearch_Click();
    }

    std::vector<std::string> RowNames() const { return dashboard_->panel->m_asChartNames; }

    // Fixed on Friday 2026-03-20, so "last week" is Monday 03-09 to Sunday 03-15, and board mode's
    // single day is 03-20.
    vb::FixedClock clock_{vb::DateSerial(2026, 3, 20)};
    qavtest::FakeComponent system_{"QAVMSystem.System"};
    qavtest::FakeComponent data_{"QAVMYWARAPRpt.Data"};
    // The two sources differ only in case and spacing. The tests expect both to be recognised and
    // re-ordered by amount.
    std::string customerSource_ = " select * from #data order by fsumsort,fcustnumber ";
    std::string supplierSource_ = " SELECT * FROM #DATA Order by FSumSort,FSupplyNumber ";
    std::shared_ptr<zpl::Dictionary> sentFilter_;
    bool sentByRef_ = false;
};

TEST_F(ReceiptPayment, CustomersChartedByAmountReceivedWithoutTheTotal) {
    Run(0);
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"乙公司", "丙公司", "甲公司"}));
    // Row 1, column 2 carries 50, which is 乙公司's received amount.
    EXPECT_EQ(Panel().MSChart.DataGrid().Value(1, 2), 50.0);
    EXPECT_TRUE(sentByRef_);
    EXPECT_EQ(data_->CallsTo("GetRpt131Data").back().args[0], vb::Variant(startuptest::kPropsString));
    EXPECT_EQ(sentFilter_->Get("CurrencyID"), vb::Long(2));
    EXPECT_EQ(sentFilter_->Get("CurrencyName"), vb::Variant("美元"));
    // An empty box list proves neither refusal nor the currency check fired.
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ReceiptPayment, AnyOtherGroupingChartsSuppliersByAmountPaid) {
    Run(1);
    // Paid amounts 90, 40 and 5 rank first. 供丙 with 1 falls outside the three charted rows.
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"供乙", "供丁", "供甲"}));
    EXPECT_TRUE(data_->CallsTo("GetRpt131Data").size() == 1);  // only the tab's first run asked for customers
    EXPECT_EQ(sentFilter_->Get("SumName"), vb::Variant("供应商"));
}

TEST_F(ReceiptPayment, SourceWithoutTheKnownOrderingRunsAsItIs) {
    // This ordering is not the known one, so its rows are charted as returned: customer numbers
    // 04, 03, 02.
    customerSource_ = "SELECT * FROM #DATA WHERE FSumSort = 0 ORDER BY FCustNumber DESC";
    Run(0);
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"丁公司", "丙公司", "乙公司"}));
}

TEST_F(ReceiptPayment, RefusedWhileBooksAndReceivablesAreOutOfStep) {
    Main().Execute("update t_SystemProfile set FValue = '4' where FKey = 'CurrentPeriod'");
    // Queues an OK answer for the box this step is expected to raise.
    forms::Script().Answer(forms::vbOK);
    Panel().lblWork_Click(1);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].prompt, "应收应付模块必须和业务系统一起启用！");
    EXPECT_EQ(Boxes()[0].icon, forms::vbInformation);
    // Zero creations shows the refusal comes before the data component is built.
    EXPECT_EQ(data_.Created(), 0);

    Main().Execute("update t_SystemProfile set FValue = '3' where FKey = 'CurrentPeriod'");
    // With the periods back in step, only the missing initialisation is left to refuse the search.
    system_->Returns("ArApInitialized", false);
    forms::Script().Answer(forms::vbOK);
    Panel().imgSearch_Click();
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1].prompt, "请先到初始化界面完成应收应付系统初始数据录入！");
    EXPECT_EQ(data_.Created(), 0);
}

// Without any currency the combo cannot be filled, so opening the tab reports a critical box
// instead.
TEST_F(ReceiptPayment, EmptyCurrencyListIsReportedAndNothingIsAsked) {
    Main().Execute("delete from t_Currency");
    forms::Script().Answer(forms::vbOK);
    Panel().lblWork_Click(1);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].icon, forms::vbCritical);
    EXPECT_EQ(data_.Created(), 0);
}

// The filters key by key, in both modes.
TEST_F(ReceiptPayment, FiltersOfAnalysisAndBoard) {
    // Filters are built straight from the controls, with m_bSwitching raised so the index change
    // runs nothing.
    Panel().m_bSwitching = true;
    Panel().SetAnalysisFilters(1);
    Panel().cboSJ.SetListIndex(3);  // 上周
    using V = std::vector<std::pair<std::string, vb::Variant>>;
    // Keys are collected in the dictionary's own order, so the comparison also checks key order
    // and each value's Variant type.
    const auto entries = [](const std::shared_ptr<zpl::Dictionary>& d) {
        V out;
        for (const auto& k : d->Keys()) out.emplace_back(k, d->Get(k));
        return out;
    };
    // Analysis mode: last week's dates, the first currency as a Long, ELevel 2, and the customer
    // key names.
    EXPECT_EQ(entries(Panel().BuildReceivableFilter(true)), (V{{"OK", true},
                                                               {"BDate", "2026-03-09"},
                                                               {"EDate", "2026-03-15"},
                                                               {"CurrencyID", vb::Long(1)},
                                                               {"CurrencyName", "人民币"},
                                                               {"ExportNoInvoice", vb::Integer(1)},
                                                               {"CashSaleInvoice", vb::Integer(0)},
                                                               {"BCustNumber", ""},
                                                               {"ECustNumber", ""},
                                                               {"BDeptNumber", ""},
                                                               {"EDeptNumber", ""},
                                                               {"BEmpNumber", ""},
                                                               {"EEmpNumber", ""},
                                                               {"IncludeNotAudit", vb::Integer(1)},
                                                               {"BalanceNotZero", vb::Integer(0)},
                                                               {"GroupBy", vb::Integer(0)},
                                                               {"BLevel", vb::Integer(1)},
                                                               {"ELevel", vb::Integer(2)},
                                                               {"OnlyShowSum", vb::Integer(1)},
                                                               {"IncludeOther", vb::Integer(1)},
                                                               {"SumMode", vb::Integer(1)},
                                                               {"SumName", "客户"},
                                                               {"bLongNumber", true}}));
    // Board mode: today on both ends and CurrencyID as the string "0" with its combined-currency
    // name. The payable filter also has different invoice keys, a DataRightWhere entry and ELevel
    // 1.
    EXPECT_EQ(entries(Panel().BuildPayableFilter(false)), (V{{"OK", true},
                                                             {"BDate", "2026-03-20"},
                                                             {"EDate", "2026-03-20"},
                                                             {"CurrencyID", "0"},
                                                             {"CurrencyName", "综合本位币"},
                                                             {"InportNoInvoice", vb::Integer(0)},
                                                             {"CashPurchaseInvoice", vb::Integer(1)},
                                                             {"BSupplyNumber", ""},
                                                             {"ESupplyNumber", ""},
                                                             {"BDeptNumber", ""},
                                                             {"EDeptNumber", ""},
                                                             {"BEmpNumber", ""},
                                                             {"EEmpNumber", ""},
                                                             {"IncludeNotAudit", vb::Integer(1)},
                                                             {"BalanceNotZero", vb::Integer(0)},
                                                             {"GroupBy", vb::Integer(0)},
                                                             {"BLevel", vb::Integer(1)},
                                                             {"ELevel", vb::Integer(1)},
                                                             {"OnlyShowSum", vb::Integer(1)},
                                                             {"IncludeOther", vb::Integer(1)},
                                                             {"DataRightWhere", ""},
                                                             {"SumMode", vb::Integer(1)},
                                                             {"SumName", "供应商"},
                                                             {"bLongNumber", true}}));
}

}  // namespace
}  // namespace analysistest
