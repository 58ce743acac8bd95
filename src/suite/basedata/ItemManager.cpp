// The master-data lists.
#include "suite/basedata/ItemManager.h"

#include "suite/bizapi/BizList.h"

namespace suite::basedata {

namespace {

class ItemManager final : public bizapi::ListComponent {
public:
    ItemManager() : ListComponent("bd", "QAVBaseData.ItemList") {}

protected:
    bizapi::ListDefinition Definition(const std::string& params) override {
        // ItemClass is compared case-sensitively, so "Supplier" matches but "supplier" reaches
        // UnknownParams, even though ParamValue finds the key itself in any case.
        const std::string kind = bizapi::ParamValue(params, "ItemClass");
        // Suppliers and customers share these five columns because both SELECTs read the same
        // fields from their own table.
        const std::vector<bizapi::ListColumn> partner = {{"FNumber", "代码", 12},
                                                         {"FName", "名称", 30},
                                                         {"FRegion", "地区", 10},
                                                         {"FContact", "联系人", 10},
                                                         {"FPhone", "电话", 16}};
        if (kind == "Supplier")
            return {"供应商",
                    "SELECT FNumber, FName, FRegion, FContact, FPhone FROM t_Supplier WHERE FDeleted = 0 "
                    "ORDER BY FNumber",
                    partner};
        if (kind == "Customer")
            return {"客户",
                    "SELECT FNumber, FName, FRegion, FContact, FPhone FROM t_Customer WHERE FDeleted = 0 "
                    "ORDER BY FNumber",
                    partner};
        // Materials have their own three columns, with the model instead of region, contact and
        // phone.
        if (kind == "Material")
            return {"物料",
                    "SELECT FNumber, FName, FModel FROM t_ICItem ORDER BY FNumber",
                    {{"FNumber", "代码", 14}, {"FName", "名称", 30}, {"FModel", "规格型号", 20}}};
        UnknownParams("QAVBaseData.ItemManager", params);
    }
};

}  // namespace

void Register(com::Registry& registry) {
    registry.Register<ItemManager>("QAVBaseData.ItemManager");
    // The control is registered under the name given to ListComponent, which RunFunc hands to the
    // console's ShowForm.
    registry.Register<bizapi::ListControl>("QAVBaseData.ItemList");
}

}  // namespace suite::basedata
