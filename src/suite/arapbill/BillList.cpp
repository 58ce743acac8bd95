// The receipt and payment lists.
#include "suite/arapbill/BillList.h"

#include "suite/bizapi/BizList.h"

namespace suite::arapbill {

namespace {

class BillList final : public bizapi::ListComponent {
public:
    BillList() : ListComponent("arap", "QAVArAp.BillListCtl") {}

protected:
    bizapi::ListDefinition Definition(const std::string& params) override {
        const std::string rp = bizapi::ParamValue(params, "RP");
        // RP=1 gives the receipt list, with customers as partners, and RP=0 gives the payment
        // list, with suppliers as partners; any other value, or none, ends in UnknownParams.
        std::vector<bizapi::ListColumn> columns = bizapi::BillColumns(rp == "1" ? "客户" : "供应商");
        // Position 3 is right after FPartner, so the columns keep the order of the SELECT: number,
        // date, partner, amount, status, note.
        columns.insert(columns.begin() + 3, {"FAmount", "金额", 14});
        const std::string select =
            std::string("SELECT b.FBillNo, b.FDate, p.FName AS FPartner, b.FAmount, ") +
            bizapi::kBillStatusText + ", b.FNote FROM t_RP_Bill b ";
        if (rp == "1")
            return {"收款单序时簿",
                    select +
                        "LEFT JOIN t_Customer p ON p.FItemID = b.FCustID WHERE b.FRP = 1 "
                        "ORDER BY b.FDate DESC, b.FBillNo",
                    columns};
        if (rp == "0")
            return {"付款单序时簿",
                    select +
                        "LEFT JOIN t_Supplier p ON p.FItemID = b.FSupplyID WHERE b.FRP = 0 "
                        "ORDER BY b.FDate DESC, b.FBillNo",
                    columns};
        UnknownParams("QAVArAp.BillList", params);
    }
};

}  // namespace

void Register(com::Registry& registry) {
    // The control's name must match the one this component passes to ListComponent, since RunFunc
    // asks the console to host the control by that name.
    registry.Register<BillList>("QAVArAp.BillList");
    registry.Register<bizapi::ListControl>("QAVArAp.BillListCtl");
}

}  // namespace suite::arapbill
