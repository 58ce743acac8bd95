// The purchase order and purchase invoice lists.
#include "suite/purchase/BillList.h"

#include "suite/bizapi/BizList.h"

namespace suite::purchase {

namespace {

// The list component "QAVPurchase.BillList", built with the prefix "pu" and the name of the list
// control that Register puts beside it.
class BillList final : public bizapi::ListComponent {
public:
    BillList() : ListComponent("pu", "QAVPurchase.BillListCtl") {}

protected:
    // BillType chooses the list. Both kinds read suppliers through t_Supplier.FSupplyID and differ
    // only in document table and title. Any other value goes to UnknownParams with the raw params.
    bizapi::ListDefinition Definition(const std::string& params) override {
        const std::string kind = bizapi::ParamValue(params, "BillType");
        if (kind == "POOrder")
            return bizapi::DocumentList("采购订单序时簿", "POOrder", "t_Supplier", "FSupplyID", "供应商");
        if (kind == "ICPurchase")
            return bizapi::DocumentList("采购发票序时簿", "ICPurchase", "t_Supplier", "FSupplyID", "供应商");
        UnknownParams("QAVPurchase.BillList", params);
    }
};

}  // namespace

// Both names are registered here, the control under the same name the component passes to
// ListComponent.
void Register(com::Registry& registry) {
    registry.Register<BillList>("QAVPurchase.BillList");
    registry.Register<bizapi::ListControl>("QAVPurchase.BillListCtl");
}

}  // namespace suite::purchase
