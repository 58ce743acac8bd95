// The stock bill lists and the current stock by material and warehouse.
#include "suite/stock/Stock.h"

#include <array>

#include "suite/bizapi/BizList.h"

namespace suite::stock {

namespace {

// One stock bill list: its FTranType constant, the window title, the join that supplies the
// partner's name as p, and that column's caption.
struct BillKind {
    const char* tranType;
    const char* title;
    const char* partnerJoin;
    const char* partnerCaption;
};

// Receipts name the supplier, issues the customer.
constexpr std::array<BillKind, 4> kKinds{{
    {"1", "外购入库单序时簿", "LEFT JOIN t_Supplier p ON p.FItemID = b.FSupplyID", "供应商"},
    {"10", "其他入库单序时簿", "LEFT JOIN t_Supplier p ON p.FItemID = b.FSupplyID", "供应商"},
    {"21", "销售出库单序时簿", "LEFT JOIN t_Customer p ON p.FItemID = b.FCustID", "客户"},
    {"29", "其他出库单序时簿", "LEFT JOIN t_Customer p ON p.FItemID = b.FCustID", "客户"},
}};

class BillList final : public bizapi::ListComponent {
public:
    BillList() : ListComponent("ic", "QAVStock.BillListCtl") {}

protected:
    bizapi::ListDefinition Definition(const std::string& params) override {
        const std::string tranType = bizapi::ParamValue(params, "TranType");
        // The caller's TranType must equal a kind's text exactly. "21" picks the sales issue list;
        // "021" or an empty value matches none.
        for (const BillKind& k : kKinds) {
            if (tranType != k.tranType) continue;
            // The transaction type in the statement is the table's own constant, never the caller's text.
            return {k.title,
                    std::string("SELECT b.FBillNo, b.FDate, p.FName AS FPartner, ") +
                        bizapi::kBillStatusText + ", b.FNote FROM ICStockBill b " + k.partnerJoin +
                        " WHERE b.FTranType = " + k.tranType +
                        " AND b.FCancellation = 0 ORDER BY b.FDate DESC, b.FBillNo",
                    bizapi::BillColumns(k.partnerCaption)};
        }
        // A TranType matching none of the four kinds goes to UnknownParams.
        UnknownParams("QAVStock.BillList", params);
    }
};

class InventoryQuery final : public bizapi::ListComponent {
public:
    InventoryQuery() : ListComponent("ic", "QAVStock.InventoryCtl") {}

protected:
    // The parameters are ignored; there is one query only.
    bizapi::ListDefinition Definition(const std::string&) override {
        // Sums quantity and amount over all inventory rows of each material and warehouse. HAVING
        // drops pairs whose quantity nets to zero, even when their amount does not.
        return {"即时库存查询",
                "SELECT i.FNumber, i.FName, s.FName AS FStock, SUM(v.FQty) AS FQty, SUM(v.FBal) AS FBal "
                "FROM ICInventory v JOIN t_ICItem i ON i.FItemID = v.FItemID JOIN t_Stock s ON s.FItemID = "
                "v.FStockID "
                "GROUP BY i.FNumber, i.FName, s.FName HAVING SUM(v.FQty) <> 0 ORDER BY i.FNumber, s.FName",
                {{"FNumber", "物料代码", 14},
                 {"FName", "物料名称", 24},
                 {"FStock", "仓库", 16},
                 {"FQty", "数量", 12},
                 {"FBal", "金额", 14}}};
    }
};

}  // namespace

// Each list component is registered together with the control ProgID it names in its constructor.
void Register(com::Registry& registry) {
    registry.Register<BillList>("QAVStock.BillList");
    registry.Register<bizapi::ListControl>("QAVStock.BillListCtl");
    registry.Register<InventoryQuery>("QAVStock.InventoryQuery");
    registry.Register<bizapi::ListControl>("QAVStock.InventoryCtl");
}

}  // namespace suite::stock
