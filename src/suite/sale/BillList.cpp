// The sales order and sales invoice lists.
#include "suite/sale/BillList.h"

#include "suite/bizapi/BizList.h"

namespace suite::sale {

namespace {

class BillList final : public bizapi::ListComponent {
public:
    BillList() : ListComponent("sa", "QAVSale.BillListCtl") {}

protected:
    bizapi::ListDefinition Definition(const std::string& params) override {
        const std::string kind = bizapi::ParamValue(params, "BillType");
        const std::string columns =
            std::string("b.FBillNo, b.FDate, c.FName AS FPartner, ") + bizapi::kBillStatusText + ", b.FNote";
        if (kind == "SEOrder")
            return {"销售订单序时簿",
                    "SELECT " + columns +
                        " FROM SEOrder b LEFT JOIN t_Customer c ON c.FItemID = b.FCustID "
                        "WHERE b.FCancellation = 0 ORDER BY b.FDate DESC, b.FBillNo",
                    bizapi::BillColumns("客户")};
        if (kind == "ICSale")
            return {"销售发票序时簿",
                    "SELECT " + columns +
                        " FROM ICSale b LEFT JOIN t_Customer c ON c.FItemID = b.FCustID "
                        "WHERE b.FCancellation = 0 ORDER BY b.FDate DESC, b.FBillNo",
                    bizapi::BillColumns("客户")};
        UnknownParams("QAVSale.BillList", params);
    }
};

}  // namespace

void Register(com::Registry& registry) {
    registry.Register<BillList>("QAVSale.BillList");
    registry.Register<bizapi::ListControl>("QAVSale.BillListCtl");
}

}  // namespace suite::sale
