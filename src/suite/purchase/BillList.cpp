// The purchase order and purchase invoice lists.
#include "suite/purchase/BillList.h"

#include "suite/bizapi/BizList.h"

namespace suite::purchase {

namespace {

class BillList final : public bizapi::ListComponent {
public:
    BillList() : ListComponent("pu", "QAVPurchase.BillListCtl") {}

protected:
    bizapi::ListDefinition Definition(const std::string& params) override {
        const std::string kind = bizapi::ParamValue(params, "BillType");
        const std::string columns =
            std::string("b.FBillNo, b.FDate, s.FName AS FPartner, ") + bizapi::kBillStatusText + ", b.FNote";
        if (kind == "POOrder")
            return {"采购订单序时簿",
                    "SELECT " + columns +
                        " FROM POOrder b LEFT JOIN t_Supplier s ON s.FItemID = b.FSupplyID "
                        "WHERE b.FCancellation = 0 ORDER BY b.FDate DESC, b.FBillNo",
                    bizapi::BillColumns("供应商")};
        if (kind == "ICPurchase")
            return {"采购发票序时簿",
                    "SELECT " + columns +
                        " FROM ICPurchase b LEFT JOIN t_Supplier s ON s.FItemID = b.FSupplyID "
                        "WHERE b.FCancellation = 0 ORDER BY b.FDate DESC, b.FBillNo",
                    bizapi::BillColumns("供应商")};
        UnknownParams("QAVPurchase.BillList", params);
    }
};

}  // namespace

void Register(com::Registry& registry) {
    registry.Register<BillList>("QAVPurchase.BillList");
    registry.Register<bizapi::ListControl>("QAVPurchase.BillListCtl");
}

}  // namespace suite::purchase
