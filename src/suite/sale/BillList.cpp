// The sales order and sales invoice lists.
#include "suite/sale/BillList.h"

#include "suite/bizapi/BizList.h"

namespace suite::sale {

namespace {

class BillList final : public bizapi::ListComponent {
public:
    // "sa" and the list control's ProgID go to ListComponent. That ProgID is the one Register
    // gives to ListControl.
    BillList() : ListComponent("sa", "QAVSale.BillListCtl") {}

protected:
    bizapi::ListDefinition Definition(const std::string& params) override {
        // The list is chosen by the exact BillType value. Both document lists name the customer
        // through t_Customer.FCustID.
        const std::string kind = bizapi::ParamValue(params, "BillType");
        if (kind == "SEOrder")
            return bizapi::DocumentList("销售订单序时簿", "SEOrder", "t_Customer", "FCustID", "客户");
        if (kind == "ICSale")
            return bizapi::DocumentList("销售发票序时簿", "ICSale", "t_Customer", "FCustID", "客户");
        // Any other value, including a missing BillType, goes with the full parameter text to
        // UnknownParams.
        UnknownParams("QAVSale.BillList", params);
    }
};

}  // namespace

void Register(com::Registry& registry) {
    registry.Register<BillList>("QAVSale.BillList");
    registry.Register<bizapi::ListControl>("QAVSale.BillListCtl");
}

}  // namespace suite::sale
