// The suite's list functions on the demo account set: each entry of the local file opens its list with the
// rows of the account database, through the console's ShowForm protocol.
#include <gtest/gtest.h>

#include "com/Interface.h"
#include "runtime/Conversion.h"
#include "suite/arapbill/BillList.h"
#include "suite/basedata/ItemManager.h"
#include "suite/bizapi/BizList.h"
#include "suite/common/DemoAccountSet.h"
#include "suite/glbase/AccountManager.h"
#include "suite/pricemgr/PriceList.h"
#include "suite/propsmgr/ShareProps.h"
#include "suite/purchase/BillList.h"
#include "suite/sale/BillList.h"
#include "suite/stock/Stock.h"
#include "suite/zpl/Dictionary.h"
#include "support/ErrorOf.h"
#include "support/FakeComponent.h"
#include "win32/System.h"

namespace {

class ListFunctionsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { demo_ = new qavtest::DemoAccountSet(); }
    static void TearDownTestSuite() {
        delete demo_;
        demo_ = nullptr;
    }
    ListFunctionsTest() {
        win32::System().processId = 5151;
        suite::propsmgr::Register();
        zpl::RegisterClasses();
        for (auto reg : {suite::basedata::Register, suite::pricemgr::Register, suite::glbase::Register,
                         suite::purchase::Register, suite::sale::Register, suite::stock::Register,
                         suite::arapbill::Register})
            reg(com::Registry::Process());
        suite::propsmgr::PropertyTable::Process().Set(5151, "PropsString", demo_->PropsString());
        // The console's ShowForm as far as a list needs it: the control is added, offered to the caller and
        // shown through a proxy.
        service_->Runs("ShowForm", [this](com::Args& a) {
            com::Object control = com::CreateObject(vb::CStr(a[1]));
            extender_->Returns("Object", vb::Variant(control));
            auto caller = com::Cast<_DoCallFunc>(a[6]);
            if (!caller->OnControlAdded(extender_.object(), proxy_.object())) return vb::Variant();
            if (!vb::CBool(control.call("Show", proxy_.object()))) return vb::Variant();
            caller->OnControlShown();
            shown_ = control;
            return vb::Variant(control);
        });
    }
    ~ListFunctionsTest() override {
        // The console's proxy holds its event sink weakly; this scripted one holds it (and its record of
        // calls holds it too), so the controls are let go here.
        proxy_->Returns("EventSink", vb::Variant());
        proxy_->ClearCalls();
        suite::propsmgr::PropertyTable::Process().Reset();
        win32::ResetSystemFacts();
    }

    // Runs a component as the console's DoCallFunc does, with the entry's class parameter.
    com::Object Run(const std::string& progId, const std::string& params) {
        auto dct = zpl::Dictionary::New();
        dct->Put("FClassParam", params);
        dct->Put("OTHERPARAM", "");
        auto biz = com::Cast<IBizConsole>(com::CreateObject(progId));
        biz->RunFunc(dct, service_.object());
        return shown_;
    }

    static qavtest::DemoAccountSet* demo_;
    qavtest::FakeComponent service_{"Test.MainService"};
    qavtest::FakeComponent extender_{"Test.Extender"};
    qavtest::FakeComponent proxy_{"Test.Proxy"};
    com::Object shown_;
};
qavtest::DemoAccountSet* ListFunctionsTest::demo_ = nullptr;

TEST_F(ListFunctionsTest, EveryEntryOfTheLocalFileShowsItsRows) {
    struct Case {
        const char* progId;
        const char* params;
        const char* title;
    };
    for (const Case& c : {Case{"QAVBaseData.ItemManager", "ItemClass=Supplier", "供应商"},
                          Case{"QAVBaseData.ItemManager", "ItemClass=Customer", "客户"},
                          Case{"QAVBaseData.ItemManager", "ItemClass=Material", "物料"},
                          Case{"QAVPriceMgr.PriceList", "PriceType=Purchase", "采购价格资料"},
                          Case{"QAVPriceMgr.PriceList", "PriceType=Sale", "销售价格资料"},
                          Case{"QAVGLBase.AccountManager", "", "会计科目"},
                          Case{"QAVPurchase.BillList", "BillType=POOrder", "采购订单序时簿"},
                          Case{"QAVSale.BillList", "BillType=SEOrder", "销售订单序时簿"},
                          Case{"QAVSale.BillList", "BillType=ICSale", "销售发票序时簿"},
                          Case{"QAVStock.BillList", "TranType=1", "外购入库单序时簿"},
                          Case{"QAVStock.BillList", "TranType=21", "销售出库单序时簿"},
                          Case{"QAVStock.InventoryQuery", "", "即时库存查询"},
                          Case{"QAVArAp.BillList", "RP=1", "收款单序时簿"},
                          Case{"QAVArAp.BillList", "RP=0", "付款单序时簿"}}) {
        SCOPED_TRACE(std::string(c.progId) + " " + c.params);
        com::Object control = Run(c.progId, c.params);
        ASSERT_TRUE(control);
        EXPECT_EQ(proxy_->ValueOf("Caption"), vb::Variant(c.title));
        const int32_t rows = vb::CLng(control.get("RowCount"));
        EXPECT_GT(rows, 0);
        EXPECT_EQ(proxy_->ValueOf("StatusString"), vb::Variant("共 " + std::to_string(rows) + " 条"));
        auto grid = std::dynamic_pointer_cast<controls::Spread>(com::Object(control.get("Grid")).ptr());
        ASSERT_TRUE(grid);
        EXPECT_EQ(grid->MaxRows(), rows);
        EXPECT_FALSE(grid->GetText(1, 1).empty());
        // A second call for the same list asks for its open window.
        auto lastShow = service_->CallsTo("ShowForm").back();
        EXPECT_EQ(lastShow.args[3], vb::Variant(true));
        EXPECT_EQ(lastShow.args[2], vb::Variant(vb::CStr(lastShow.args[1]) + "|" + c.params));
    }
}

TEST_F(ListFunctionsTest, ListsShowOnlyWhatTheParametersChoose) {
    com::Object receipts = Run("QAVArAp.BillList", "RP=1");
    auto grid = std::dynamic_pointer_cast<controls::Spread>(com::Object(receipts.get("Grid")).ptr());
    EXPECT_EQ(grid->GetText(3, 0), "客户");
    EXPECT_EQ(grid->GetText(4, 0), "金额");

    // Unknown parameters, or text that is no choice of the component, are refused before any window opens.
    const size_t shows = service_->CallsTo("ShowForm").size();
    for (const char* params : {"TranType=1 OR 1=1", "TranType=2", ""}) {
        vb::Error e = qavtest::ErrorOf([&] { Run("QAVStock.BillList", params); });
        EXPECT_EQ(e.Number(), 5) << params;
    }
    EXPECT_EQ(service_->CallsTo("ShowForm").size(), shows);
}

}  // namespace
