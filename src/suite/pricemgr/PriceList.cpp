// The price lists.
#include "suite/pricemgr/PriceList.h"

#include "suite/bizapi/BizList.h"

namespace suite::pricemgr {

namespace {

class PriceList final : public bizapi::ListComponent {
public:
    // The second argument names the list control registered beside this component in Register.
    PriceList() : ListComponent("bd", "QAVPriceMgr.PriceListCtl") {}

protected:
    // params carries the PriceType item; each definition gives a title, the query and its columns
    // as field, header and width.
    bizapi::ListDefinition Definition(const std::string& params) override {
        const std::string kind = bizapi::ParamValue(params, "PriceType");
        // Inner joins: a purchase price whose supplier or item row is missing is left out of the
        // list.
        if (kind == "Purchase")
            return {"采购价格资料",
                    "SELECT s.FName AS FPartner, i.FNumber, i.FName, p.FPrice, p.FBeginDate, p.FEndDate "
                    "FROM t_PurchasePrice p JOIN t_Supplier s ON s.FItemID = p.FSupplyID "
                    "JOIN t_ICItem i ON i.FItemID = p.FItemID ORDER BY s.FName, i.FNumber",
                    {{"FPartner", "供应商", 24},
                     {"FNumber", "物料代码", 14},
                     {"FName", "物料名称", 24},
                     {"FPrice", "单价", 12},
                     {"FBeginDate", "生效日期", 12},
                     {"FEndDate", "失效日期", 12}}};
        // The customer is a left join, so a price with no matching customer is still listed under
        // a fixed partner text; ordering by item and minimum quantity keeps an item's quantity
        // breaks together.
        if (kind == "Sale")
            return {
                "销售价格资料",
                "SELECT COALESCE(c.FName, '所有客户') AS FPartner, i.FNumber, i.FName, p.FMinQty, p.FPrice, "
                "p.FBeginDate, p.FEndDate FROM t_SalePrice p LEFT JOIN t_Customer c ON c.FItemID = p.FCustID "
                "JOIN t_ICItem i ON i.FItemID = p.FItemID ORDER BY i.FNumber, p.FMinQty",
                {{"FPartner", "客户", 24},
                 {"FNumber", "物料代码", 14},
                 {"FName", "物料名称", 24},
                 {"FMinQty", "起订量", 10},
                 {"FPrice", "单价", 12},
                 {"FBeginDate", "生效日期", 12},
                 {"FEndDate", "失效日期", 12}}};
        // Any other PriceType, a missing one included, is handed to UnknownParams.
        UnknownParams("QAVPriceMgr.PriceList", params);
    }
};

}  // namespace

void Register(com::Registry& registry) {
    registry.Register<PriceList>("QAVPriceMgr.PriceList");
    registry.Register<bizapi::ListControl>("QAVPriceMgr.PriceListCtl");
}

}  // namespace suite::pricemgr
