// Master data of the demo company, 江临恒远商贸有限公司: an office-supplies and equipment trader.
#include "tools/DemoMasterData.h"

namespace demodata {
namespace {

// Each row's rate is base currency per unit. The generator's Rate(currency) reads
// Currencies()[currency] by position, so every row must sit at the index equal to its id, with row
// 0 holding a placeholder. kBaseCurrency, kUsd and kHkd (1, 2, 3) name these rows. For example, a
// USD line's foreign amount is scaled by 7.1 to reach base currency.
constexpr CurrencyDef kCurrencies[] = {
    {0, "*", "综合本位币", 1.0},
    {1, "RMB", "人民币", 1.0},
    {2, "USD", "美元", 7.1},
    {3, "HKD", "港币", 0.91},
};

// Ids here are what UnitDef.group points at. Each unit below belongs to exactly one of these five
// groups.
constexpr UnitGroupDef kUnitGroups[] = {
    {1, "01", "计件组"}, {2, "02", "纸张组"}, {3, "03", "笔类组"}, {4, "04", "设备组"}, {5, "05", "卷材组"},
};

// Fields are id, number, name, unit group and coefficient to the group's base unit (the row with
// coefficient 1). A material's storeUnit picks a row here, and that row's coefficient is the pack
// purchases round to. For example, material 01.0001 has storeUnit 5, whose coefficient is 5, so
// its purchases come in multiples of 5 of unit 4. Likewise storeUnit 8 gives packs of 240 of unit
// 6.
constexpr UnitDef kUnits[] = {
    {1, "0101", "个", 1, 1}, {2, "0102", "盒", 1, 10}, {3, "0103", "箱", 1, 100}, {4, "0201", "包", 2, 1},
    {5, "0202", "箱", 2, 5}, {6, "0301", "支", 3, 1},  {7, "0302", "盒", 3, 12},  {8, "0303", "箱", 3, 240},
    {9, "0401", "台", 4, 1}, {10, "0501", "卷", 5, 1}, {11, "0502", "箱", 5, 24},
};

// Ids 1 to 5 are the values MaterialDef.group takes and the cases DefaultLocation switches on. Any
// other group falls to its default branch.
constexpr ItemGroupDef kItemGroups[] = {
    {1, "01", "办公纸品"}, {2, "02", "书写文具"}, {3, "03", "办公耗材"},
    {4, "04", "电脑配件"}, {5, "05", "办公设备"},
};

// number, name, model, group, unit, store unit, purchase cents, sale cents, lot, shelf life, deleted
constexpr MaterialDef kMaterials[] = {
    {"01.0001", "复印纸", "A4 500张/包", 1, 4, 5, 1650, 2200, 100, 0, false},
    {"01.0002", "复印纸", "A3 80g 500张/包", 1, 4, 5, 3300, 4200, 40, 0, false},
    {"01.0003", "彩色卡纸", "A4 180g 100张", 1, 4, 5, 1200, 1800, 30, 0, false},
    {"01.0004", "便利贴", "76×76mm 100页", 1, 1, 2, 210, 350, 200, 0, false},
    {"01.0005", "笔记本", "B5 60页 胶装", 1, 1, 2, 420, 680, 200, 0, false},
    {"01.0006", "牛皮纸信封", "5号 220×110mm", 1, 1, 3, 25, 50, 1000, 0, false},
    {"01.0007", "热敏收银纸", "57×50mm", 1, 10, 11, 160, 260, 480, 0, false},
    {"01.0008", "标签打印纸", "100×150mm 500张/卷", 1, 10, 11, 1800, 2600, 48, 0, false},
    {"02.0001", "中性笔", "0.5mm 黑色", 2, 6, 7, 95, 180, 1200, 0, false},
    {"02.0002", "中性笔", "0.5mm 红色", 2, 6, 7, 95, 180, 480, 0, false},
    {"02.0003", "圆珠笔", "0.7mm 蓝色", 2, 6, 7, 60, 120, 600, 0, false},
    {"02.0004", "白板笔", "可擦 黑色", 2, 6, 7, 180, 320, 240, 0, false},
    {"02.0005", "荧光笔", "斜头 黄色", 2, 6, 7, 150, 280, 240, 0, false},
    {"02.0006", "铅笔", "HB 六角杆", 2, 6, 7, 35, 80, 1440, 0, false},
    {"02.0007", "修正带", "5mm×6m", 2, 1, 2, 230, 400, 300, 0, false},
    {"02.0008", "订书机", "12号 中型", 2, 1, 1, 950, 1600, 60, 0, false},
    {"02.0009", "订书钉", "12号 1000枚/盒", 2, 1, 2, 110, 200, 500, 0, false},
    {"02.0010", "长尾夹", "25mm 12只/筒", 2, 1, 2, 240, 420, 200, 0, false},
    {"02.0011", "文件夹", "A4 双强力夹", 2, 1, 2, 360, 650, 200, 0, false},
    {"02.0012", "档案盒", "A4 55mm 蓝色", 2, 1, 2, 480, 850, 200, 0, false},
    {"02.0013", "剪刀", "办公 170mm", 2, 1, 1, 320, 600, 100, 0, false},
    {"02.0014", "计算器", "12位 双电源", 2, 1, 1, 1800, 3200, 50, 0, false},
    {"03.0001", "硒鼓", "88A 兼容", 3, 1, 1, 6800, 11800, 40, 1095, false},
    {"03.0002", "硒鼓", "276A 原装", 3, 1, 1, 41000, 56000, 10, 1095, false},
    {"03.0003", "墨盒", "803XL 黑色", 3, 1, 1, 9500, 13900, 30, 730, false},
    {"03.0004", "墨盒", "803XL 彩色", 3, 1, 1, 11000, 15900, 30, 730, false},
    {"03.0005", "碳带", "110mm×300m 蜡基", 3, 10, 11, 1400, 2200, 96, 1095, false},
    {"03.0006", "色带架", "针式 80列", 3, 1, 1, 2200, 3800, 40, 0, false},
    {"03.0007", "墨粉", "通用 1kg/瓶", 3, 1, 1, 4500, 7500, 30, 730, false},
    {"04.0001", "无线鼠标", "静音 2.4G", 4, 1, 1, 4500, 7900, 50, 0, false},
    {"04.0002", "有线键盘", "104键 USB", 4, 1, 1, 5200, 8900, 40, 0, false},
    {"04.0003", "键鼠套装", "无线 静音", 4, 1, 1, 9800, 15900, 30, 0, false},
    {"04.0004", "U盘", "64GB USB3.2", 4, 1, 2, 3200, 5500, 100, 0, false},
    {"04.0005", "U盘", "128GB USB3.2", 4, 1, 2, 5500, 8900, 60, 0, false},
    {"04.0006", "移动硬盘", "1TB 2.5英寸", 4, 1, 1, 28000, 39900, 20, 0, false},
    {"04.0007", "网线", "超六类 3米", 4, 1, 2, 650, 1200, 200, 0, false},
    {"04.0008", "HDMI线", "2.0版 1.5米", 4, 1, 2, 1200, 2200, 100, 0, false},
    {"04.0009", "USB集线器", "一拖四 USB3.0", 4, 1, 1, 2800, 4900, 50, 0, false},
    {"04.0010", "笔记本支架", "铝合金 可调", 4, 1, 1, 3800, 6900, 30, 0, false},
    {"05.0001", "显示器", "24英寸 IPS", 5, 9, 9, 62000, 79900, 10, 0, false},
    {"05.0002", "显示器", "27英寸 2K", 5, 9, 9, 98000, 129900, 8, 0, false},
    {"05.0003", "激光打印机", "黑白 A4 双面", 5, 9, 9, 86000, 118000, 6, 0, false},
    {"05.0004", "多功能一体机", "彩色 A4 复印扫描", 5, 9, 9, 165000, 219900, 4, 0, false},
    {"05.0005", "碎纸机", "5级保密 20L", 5, 9, 9, 42000, 59900, 6, 0, false},
    {"05.0006", "投影仪", "1080P 商务", 5, 9, 9, 280000, 359900, 3, 0, false},
    {"05.0007", "无线路由器", "AX3000 双频", 5, 9, 9, 23000, 32900, 15, 0, false},
    {"05.0008", "交换机", "8口 千兆", 5, 9, 9, 12000, 17900, 15, 0, false},
    {"05.0009", "扫描仪", "A4 高速双面", 5, 9, 9, 145000, 189900, 3, 0, false},
    {"05.0010", "考勤机", "指纹 联网", 5, 9, 9, 26000, 36900, 6, 0, false},
    {"05.0011", "凭证装订机", "财务 自动", 5, 9, 9, 98000, 138000, 3, 0, false},
    {"05.0012", "UPS电源", "1KVA 在线式", 5, 9, 9, 65000, 88000, 4, 0, false},
    {"01.0099", "传真纸", "216mm×30m", 1, 10, 11, 450, 800, 48, 0, true},
};

// The last field is the managing employee's id in kEmployees, e.g. department 3 is managed by
// employee 4. kFinanceDept (2) and kWarehouseDept (6) refer to rows here by id.
constexpr DepartmentDef kDepartments[] = {
    {1, "01", "总经理办公室", 1}, {2, "02", "财务部", 2},    {3, "03", "采购部", 4},
    {4, "04", "销售一部", 7},     {5, "05", "销售二部", 10}, {6, "06", "仓储物流部", 14},
};

// The fourth field is a department id from kDepartments. Every department id 1 to 6 has at least
// one employee, and each department's manager belongs to that department.
constexpr EmployeeDef kEmployees[] = {
    {1, "001", "王建国", 1, "男", "总经理"},  {2, "002", "李秀兰", 2, "女", "财务经理"},
    {3, "003", "赵丽", 2, "女", "会计"},      {4, "004", "陈刚", 3, "男", "采购经理"},
    {5, "005", "刘洋", 3, "男", "采购员"},    {6, "006", "周婷", 3, "女", "采购员"},
    {7, "007", "张伟", 4, "男", "销售经理"},  {8, "008", "孙浩", 4, "男", "业务员"},
    {9, "009", "吴静", 4, "女", "业务员"},    {10, "010", "郑磊", 5, "男", "销售经理"},
    {11, "011", "何敏", 5, "女", "业务员"},   {12, "012", "高翔", 5, "男", "业务员"},
    {13, "013", "林晓燕", 5, "女", "业务员"}, {14, "014", "马超", 6, "男", "仓库主管"},
    {15, "015", "黄志强", 6, "男", "仓管员"}, {16, "016", "徐丹", 6, "女", "仓管员"},
};

// Employee ids, not indexes. The five ids from departments 4 and 5 come first, followed by the two
// managers 7 and 10, who also take the salesman role.
constexpr int kSalesmen[] = {8, 9, 11, 12, 13, 7, 10};
// Employee ids from department 3: the two buyers and then their manager 4.
constexpr int kBuyers[] = {5, 6, 4};
// Employee ids from department 6. They are the same three ids that appear as StockDef.manager in
// kStocks.
constexpr int kStorekeepers[] = {15, 16, 14};

// Fields are id, login name, description, employee id and admin flag. Only user 1 (kAdminUser) is
// an admin, and it is the only one with employee 0, meaning no employee. The others map to
// employees 2, 7, 4 and 14. The generator keeps one password-hash future per user, so adding a row
// adds one hash job.
constexpr UserDef kUsers[] = {
    {1, "Administrator", "系统管理员", 0, true}, {2, "李秀兰", "财务经理", 2, false},
    {3, "张伟", "销售经理", 7, false},           {4, "陈刚", "采购经理", 4, false},
    {5, "马超", "仓库主管", 14, false},
};

// Fields are id, number, name, type (500 ordinary, 503 virtual), whether it has places, and
// manager employee. Only stock 6 (kSampleStock) is virtual, and the generator's onHand_, demand_
// and onOrder_ counts cover ordinary warehouses only. Only stock 1 has places, which is why every
// row of kPlaces points at stock 1.
constexpr StockDef kStocks[] = {
    {1, "01", "总仓", 500, true, 14},      {2, "02", "城东分仓", 500, false, 15},
    {3, "03", "城西分仓", 500, false, 16}, {4, "04", "设备仓", 500, false, 15},
    {5, "05", "耗材仓", 500, false, 16},   {6, "06", "展厅样品仓", 503, false, 14},
};

// Ids 1 to 3 are the non-zero places DefaultLocation hands out, all inside stock 1. A place's last
// field must name a stock whose places flag is true.
constexpr PlaceDef kPlaces[] = {
    {1, "01.A", "A区 纸品货架", 1},
    {2, "01.B", "B区 文具货架", 1},
    {3, "01.C", "C区 电脑配件货架", 1},
};

// The material field is a material id, i.e. its index in kMaterials plus one. So 1 means the first
// row, 01.0001, which then comes in two variants that the generator's Sku.aux can tell apart.
constexpr AuxDef kAuxItems[] = {
    {1, "70G", "70g", 1},
    {2, "80G", "80g", 1},
};

// id, number, name, parent, group, debit/credit, cash, bank
constexpr AccountDef kAccounts[] = {
    {1, "1001", "库存现金", 0, 1, 1, true, false},
    {2, "1002", "银行存款", 0, 1, 1, false, false},
    {3, "1002.01", "工商银行江临滨江支行", 2, 1, 1, false, true},
    {4, "1002.02", "建设银行江临望潮支行", 2, 1, 1, false, true},
    {5, "1002.03", "中国银行江临分行外币户", 2, 1, 1, false, true},
    {6, "1012", "其他货币资金", 0, 1, 1, false, false},
    {7, "1121", "应收票据", 0, 1, 1, false, false},
    {8, "1122", "应收账款", 0, 1, 1, false, false},
    {9, "1123", "预付账款", 0, 1, 1, false, false},
    {10, "1221", "其他应收款", 0, 1, 1, false, false},
    {11, "1405", "库存商品", 0, 1, 1, false, false},
    {12, "1601", "固定资产", 0, 1, 1, false, false},
    {13, "1602", "累计折旧", 0, 1, -1, false, false},
    {14, "2201", "应付票据", 0, 2, -1, false, false},
    {15, "2202", "应付账款", 0, 2, -1, false, false},
    {16, "2203", "预收账款", 0, 2, -1, false, false},
    {17, "2211", "应付职工薪酬", 0, 2, -1, false, false},
    {18, "2221", "应交税费", 0, 2, -1, false, false},
    {19, "2221.01", "应交增值税", 18, 2, -1, false, false},
    {20, "4001", "实收资本", 0, 4, -1, false, false},
    {21, "4103", "本年利润", 0, 4, -1, false, false},
    {22, "4104", "利润分配", 0, 4, -1, false, false},
    {23, "6001", "主营业务收入", 0, 6, -1, false, false},
    {24, "6051", "其他业务收入", 0, 6, -1, false, false},
    {25, "6401", "主营业务成本", 0, 6, 1, false, false},
    {26, "6601", "销售费用", 0, 6, 1, false, false},
    {27, "6602", "管理费用", 0, 6, 1, false, false},
    {28, "6603", "财务费用", 0, 6, 1, false, false},
};

// Settlement types by id, with both number and name filled in.
constexpr NamedDef kSettleTypes[] = {
    {1, "JS01", "现金"},
    {2, "JS02", "电汇"},
    {3, "JS03", "转账支票"},
    {4, "JS04", "银行承兑汇票"},
};

// Unlike the tables above, these ids are not 1-based or contiguous, and the number field is empty.
// Callers must match on id rather than position.
constexpr NamedDef kSaleStyles[] = {
    {20301, "", "现销"},
    {20302, "", "购销"},
    {20304, "", "委托代销"},
};

// The suite's report catalogue as this company has it: type 1 reports are offered to the dashboard's list
// when visible; the custom report (type 2) and the hidden one are there to be left out.
constexpr ReportDef kReports[] = {
    {1, "资产负债表", "Balance Sheet", "总账", 1, "1", 6070101, "QAVGLRpt.BalanceSheet", "gl",
     "Report=BalanceSheet", 1},
    {2, "利润表", "Income Statement", "总账", 1, "1", 6070102, "QAVGLRpt.IncomeStatement", "gl",
     "Report=Income", 1},
    {3, "利润分配表", "Profit Distribution", "总账", 1, "1", 6070103, "QAVGLRpt.ProfitDistribution", "gl", "",
     1},
    {4, "应交增值税明细表", "VAT Payable Details", "总账", 1, "0", 6070104, "QAVGLRpt.VatDetail", "gl", "",
     1},
    {5, "科目余额表", "Trial Balance", "总账", 1, "1", 6070201, "QAVGLRpt.AccountBalance", "gl", "", 1},
    {112, "超储/短缺库存分析表", "Overstock and Shortage Analysis", "仓存管理", 1, "1", 6040412,
     "QAVStockRpt.Rpt112", "ic", "", 1},
    {119, "采购订单执行情况明细表", "Purchase Order Execution", "采购管理", 1, "1", 6020419,
     "QAVPurchaseRpt.Rpt119", "pu", "", 1},
    {131, "应收款汇总表", "Receivables Summary", "应收款管理", 1, "1", 6050431, "QAVMYWARAPRpt.Rpt131", "ar",
     "", 1},
    {132, "应付款汇总表", "Payables Summary", "应付款管理", 1, "1", 6060432, "QAVMYWARAPRpt.Rpt132", "ap", "",
     1},
    {138, "销售订单执行情况明细表", "Sales Order Execution", "销售管理", 1, "1", 6030438, "QAVSaleRpt.Rpt138",
     "sa", "", 1},
    {171, "库存出入库日报表", "Daily Stock Movements", "仓存管理", 1, "1", 6040471, "QAVStockRpt.Rpt171",
     "ic", "", 1},
    {2167, "销售毛利润表", "Sales Gross Profit", "销售管理", 1, "1", 6032167, "QAVCaculateRpt.Rpt2167", "sa",
     "", 1},
    {9001, "客户销售排行", "Customer Sales Ranking", "销售管理", 2, "1", 6089001, "QAVCustomRpt.Report", "sa",
     "Template=CustomerRanking", 1},
};

// Fields are id, owning user id (users 1 and 3 here), menu, caption, function id as a string,
// class, subsystem, parameter and function type. Entries 2 and 3 open the same classes as reports
// 131 and 2167 in kReports.
constexpr FavouriteDef kFavourites[] = {
    {1, 1, "mnBillDetail", "销售订单", "6030102", "QAVSale.Bill", "sa", "BillType=SEOrder", 0},
    {2, 1, "mnBookDetail", "应收款明细表", "6050302", "QAVMYWARAPRpt.Rpt131", "ar", "Detail=1", 1},
    {3, 1, "mnReportDetail", "销售毛利润表", "6032167", "QAVCaculateRpt.Rpt2167", "sa", "", 1},
    {4, 1, "mnuSet", "计算器", "0", "OtherProgram.Calculator", "", "calc", 0},
    {5, 3, "mnBillDetail", "销售出库单", "6040202", "QAVStock.Bill", "ic", "TranType=21", 0},
};

// City words the company and partner names are built from. Each Cities() entry refers to one of
// these.
constexpr const char* kCities[] = {"江临", "青川", "云港", "南屏", "北陵", "东岚", "西渡", "临溪",
                                   "安平", "嘉禾", "清源", "白沙", "望海", "松岭", "金陂", "石湾"};
// Middle parts of partner names, drawn at random by the generator's name building.
constexpr const char* kNameCores[] = {"瑞丰", "宏达", "鑫源", "华泰", "永盛", "启航", "博远", "佳信",
                                      "联创", "恒信", "金桥", "天成", "正元", "新锐", "广德", "和美",
                                      "明辉", "优选", "众诚", "立信", "远帆", "晨光", "同舟", "汇通"};
// Trade suffixes for customer names. Suppliers use kSupplierTrades instead.
constexpr const char* kCustomerTrades[] = {"科技",     "贸易",     "文化传媒", "电子",
                                           "教育咨询", "实业",     "信息技术", "商务服务",
                                           "物业管理", "医疗器械", "建筑设计", "会计师事务所"};
constexpr const char* kSupplierTrades[] = {"纸业", "文具制造", "电子",     "办公设备",
                                           "耗材", "实业",     "数码科技", "供应链"};
// Surnames and the given names below make up contact people. Some given names are two characters
// long, so names are not of fixed length.
constexpr const char* kSurnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周",
                                     "徐", "孙", "马", "朱", "胡", "郭", "何", "林", "罗", "高"};
constexpr const char* kGivenNames[] = {"伟", "芳", "娜", "敏", "静", "丽", "强",   "磊", "军", "洋", "勇",
                                       "艳", "杰", "娟", "涛", "明", "超", "秀英", "霞", "平", "刚", "海燕"};
// Street names for partner addresses.
constexpr const char* kStreets[] = {"滨江路", "望潮路", "人民大道", "建设路",       "文一路", "解放街",
                                    "新华路", "学院路", "工业园区", "开发区科技路", "湖滨路", "中山北路"};

}  // namespace

// Each accessor wraps a constexpr array of static storage duration, so the returned span stays
// valid for the whole run. Its size always tracks the table's row count.
std::span<const CurrencyDef> Currencies() {
    return kCurrencies;
}
std::span<const UnitGroupDef> UnitGroups() {
    return kUnitGroups;
}
std::span<const UnitDef> Units() {
    return kUnits;
}
std::span<const ItemGroupDef> ItemGroups() {
    return kItemGroups;
}
std::span<const MaterialDef> Materials() {
    return kMaterials;
}
std::span<const DepartmentDef> Departments() {
    return kDepartments;
}
std::span<const EmployeeDef> Employees() {
    return kEmployees;
}
std::span<const UserDef> Users() {
    return kUsers;
}
std::span<const StockDef> Stocks() {
    return kStocks;
}
std::span<const PlaceDef> Places() {
    return kPlaces;
}
std::span<const AuxDef> AuxItems() {
    return kAuxItems;
}
std::span<const AccountDef> Accounts() {
    return kAccounts;
}
std::span<const NamedDef> SettleTypes() {
    return kSettleTypes;
}
std::span<const NamedDef> SaleStyles() {
    return kSaleStyles;
}
std::span<const ReportDef> Reports() {
    return kReports;
}
std::span<const FavouriteDef> Favourites() {
    return kFavourites;
}
std::span<const int> Salesmen() {
    return kSalesmen;
}
std::span<const int> Buyers() {
    return kBuyers;
}
std::span<const int> Storekeepers() {
    return kStorekeepers;
}
std::span<const char* const> Cities() {
    return kCities;
}
std::span<const char* const> NameCores() {
    return kNameCores;
}
std::span<const char* const> CustomerTrades() {
    return kCustomerTrades;
}
std::span<const char* const> SupplierTrades() {
    return kSupplierTrades;
}
std::span<const char* const> Surnames() {
    return kSurnames;
}
std::span<const char* const> GivenNames() {
    return kGivenNames;
}
std::span<const char* const> Streets() {
    return kStreets;
}

// Maps an item group to the default warehouse and place for its materials, where place 0 means the
// warehouse is not divided into places. Only stock 1, the one with places, gets a non-zero place.
// For example, group 2 maps to stock 1 at place 2, group 3 to stock 5 with no place, and group 5
// or any unlisted group to stock 4.
Location DefaultLocation(int group) {
    switch (group) {
        case 1:
            return {1, 1};
        case 2:
            return {1, 2};
        case 3:
            return {5, 0};
        case 4:
            return {1, 3};
        default:
            return {4, 0};
    }
}

}  // namespace demodata
