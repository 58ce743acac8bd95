// The tables of the demo account set with the columns the generator fills, and the row batches it fills them
// with.
#include "tools/DemoRows.h"

#include <array>
#include <stdexcept>

namespace demodata {
namespace {

// Holds the column names of one table, with the count fixed at compile time. The arrays below are
// constexpr, so each TableDef's span points at storage that lives for the whole program.
template <std::size_t N>
using Columns = std::array<const char*, N>;

// Columns left out take the schema's defaults.
constexpr Columns<4> kSystemProfile{"FCategory", "FKey", "FValue", "FDescription"};
// Every generator row must give exactly as many values as its table's array has names, in the same
// order. CheckLast compares the counts when the next row starts or the batch is flushed.
constexpr Columns<4> kPeriodDate{"FYear", "FPeriod", "FStartDate", "FEndDate"};
constexpr Columns<5> kCurrency{"FCurrencyID", "FNumber", "FName", "FExchangeRate", "FIsBase"};
constexpr Columns<3> kUnitGroup{"FUnitGroupID", "FNumber", "FName"};
constexpr Columns<6> kMeasureUnit{"FMeasureUnitID", "FNumber",      "FName",
                                  "FUnitGroupID",   "FCoefficient", "FStandard"};
// Shared by the item group and settle type tables, which are both written as id, number and name.
constexpr Columns<3> kNumberedItem{"FItemID", "FNumber", "FName"};
constexpr Columns<4> kDepartment{"FItemID", "FNumber", "FName", "FManagerID"};
constexpr Columns<7> kEmployee{"FItemID", "FNumber", "FName", "FDepartmentID", "FGender", "FDuty", "FPhone"};
constexpr Columns<7> kStock{"FItemID", "FNumber", "FName", "FTypeID", "FHasPlaces", "FManagerID", "FAddress"};
constexpr Columns<4> kStockPlace{"FSPID", "FNumber", "FName", "FStockID"};
constexpr Columns<4> kAuxItem{"FItemID", "FNumber", "FName", "FMaterialID"};
constexpr Columns<11> kAccount{"FAccountID", "FNumber",  "FName", "FFullName", "FLevel", "FParentID",
                               "FDetail",    "FGroupID", "FDC",   "FIsCash",   "FIsBank"};
constexpr Columns<2> kSaleStyle{"FID", "FName"};
constexpr Columns<16> kReport{"FRptID",     "FRptName",       "FRptName_Cht",  "FRptName_EN",
                              "FSysName",   "FOwner",         "FRptType",      "FLastOperator",
                              "FLastDate",  "FVisibleInList", "FDetailFuncID", "FClassName",
                              "FSubFuncID", "FClassParam",    "FFuncType",     "FIndex"};
constexpr Columns<11> kFavourite{"FInnerID",  "FUserID",    "FMenuName",    "FCaption",
                                 "FFuncID",   "FClassName", "FSubSystemID", "FOtherParam",
                                 "FFuncName", "FFuncType",  "FIndex"};
constexpr Columns<9> kUser{"FUserID",  "FName",          "FDescription", "FEmpID",     "FIsAdmin",
                           "FPwdSalt", "FPwdIterations", "FPwdHash",     "FCreateDate"};
// Customers carry a credit limit as a twelfth column that the supplier table lacks.
constexpr Columns<12> kCustomer{"FItemID",     "FNumber",       "FName",    "FShortName",
                                "FRegion",     "FAddress",      "FContact", "FPhone",
                                "FCurrencyID", "FDepartmentID", "FEmpID",   "FCreditLimit"};
constexpr Columns<11> kSupplier{"FItemID",  "FNumber", "FName",       "FShortName",    "FRegion", "FAddress",
                                "FContact", "FPhone",  "FCurrencyID", "FDepartmentID", "FEmpID"};
constexpr Columns<7> kPurchasePrice{"FID",    "FSupplyID", "FItemID",   "FCurrencyID",
                                    "FPrice", "FLeadDays", "FBeginDate"};
constexpr Columns<7> kSalePrice{"FID",     "FItemID", "FCustID",   "FCurrencyID",
                                "FMinQty", "FPrice",  "FBeginDate"};
constexpr Columns<22> kMaterial{
    "FItemID",   "FNumber",         "FName",       "FModel",        "FGroupID",      "FUnitGroupID",
    "FUnitID",   "FStoreUnitID",    "FQtyDecimal", "FPriceDecimal", "FBatchManager", "FISKFPeriod",
    "FKFPeriod", "FOrderPrice",     "FSalePrice",  "FTaxRate",      "FHighLimit",    "FLowLimit",
    "FSecInv",   "FDefaultStockID", "FSupplierID", "FDeleted"};
constexpr Columns<9> kInventory{"FItemID", "FAuxPropID", "FBatchNo", "FStockID", "FStockPlaceID",
                                "FKFDate", "FKFPeriod",  "FQty",     "FBal"};
// The virtual inventory has the same columns as the real one, plus the stock type at the end.
constexpr Columns<10> kVirtualInventory{"FItemID", "FAuxPropID", "FBatchNo", "FStockID", "FStockPlaceID",
                                        "FKFDate", "FKFPeriod",  "FQty",     "FBal",     "FStockTypeID"};
// An order's state and its lines' executed quantities come last: they are known when the order is done.
constexpr Columns<14> kPurchaseOrder{"FInterID",      "FBillNo",    "FDate",  "FSupplyID", "FCurrencyID",
                                     "FExchangeRate", "FDeptID",    "FEmpID", "FBillerID", "FStatus",
                                     "FCheckerID",    "FCheckDate", "FNote",  "FClosed"};
// The sales order puts FSaleStyle before FClosed, so FClosed stays last as it is in the purchase
// order.
constexpr Columns<15> kSalesOrder{"FInterID",      "FBillNo",    "FDate",  "FCustID",    "FCurrencyID",
                                  "FExchangeRate", "FDeptID",    "FEmpID", "FBillerID",  "FStatus",
                                  "FCheckerID",    "FCheckDate", "FNote",  "FSaleStyle", "FClosed"};
// Shared by the purchase order and sales order line tables.
constexpr Columns<14> kOrderEntry{"FInterID",      "FEntryID", "FItemID",       "FAuxPropID", "FUnitID",
                                  "FQty",          "FPrice",   "FAmountFor",    "FTaxRate",   "FTaxAmountFor",
                                  "FAllAmountFor", "FAmount",  "FDeliveryDate", "FCommitQty"};
constexpr Columns<13> kPurchaseInvoice{
    "FInterID", "FBillNo", "FDate",     "FSupplyID", "FCurrencyID", "FExchangeRate", "FInvoiceType",
    "FDeptID",  "FEmpID",  "FBillerID", "FStatus",   "FCheckerID",  "FCheckDate"};
constexpr Columns<13> kSalesInvoice{"FInterID",      "FBillNo",      "FDate",     "FCustID", "FCurrencyID",
                                    "FExchangeRate", "FInvoiceType", "FDeptID",   "FEmpID",  "FBillerID",
                                    "FStatus",       "FCheckerID",   "FCheckDate"};
constexpr Columns<15> kPurchaseInvoiceEntry{"FInterID",   "FEntryID",       "FItemID",       "FAuxPropID",
                                            "FUnitID",    "FQty",           "FPrice",        "FAmountFor",
                                            "FTaxRate",   "FTaxAmountFor",  "FAllAmountFor", "FAmount",
                                            "FAllAmount", "FSourceInterID", "FSourceEntryID"};
// Sales invoice lines add FCost after the source references that purchase invoice lines end with.
constexpr Columns<16> kSalesInvoiceEntry{"FInterID",   "FEntryID",       "FItemID",        "FAuxPropID",
                                         "FUnitID",    "FQty",           "FPrice",         "FAmountFor",
                                         "FTaxRate",   "FTaxAmountFor",  "FAllAmountFor",  "FAmount",
                                         "FAllAmount", "FSourceInterID", "FSourceEntryID", "FCost"};
// Has both a supplier and a customer column; which kind of bill a row is comes from FTranType.
constexpr Columns<13> kStockBill{"FInterID",   "FBillNo",    "FTranType", "FDate",     "FSupplyID",
                                 "FCustID",    "FDeptID",    "FEmpID",    "FBillerID", "FStatus",
                                 "FCheckerID", "FCheckDate", "FNote"};
constexpr Columns<18> kStockBillEntry{
    "FInterID",  "FEntryID",   "FItemID",     "FAuxPropID",      "FBatchNo",       "FKFDate",
    "FKFPeriod", "FStockID",   "FSPID",       "FUnitID",         "FQty",           "FPrice",
    "FAmount",   "FSalePrice", "FSaleAmount", "FSourceTranType", "FSourceInterID", "FSourceEntryID"};
constexpr Columns<18> kRpBill{"FBillID",       "FBillNo",     "FRP",           "FDate",      "FCustID",
                              "FSupplyID",     "FCurrencyID", "FExchangeRate", "FAmountFor", "FAmount",
                              "FSettleTypeID", "FAccountID",  "FDeptID",       "FEmpID",     "FBillerID",
                              "FStatus",       "FCheckerID",  "FCheckDate"};
constexpr Columns<16> kRpContact{"FID",
                                 "FRP",
                                 "FType",
                                 "FCustID",
                                 "FSupplyID",
                                 "FDate",
                                 "FBillID",
                                 "FBillNo",
                                 "FCurrencyID",
                                 "FExchangeRate",
                                 "FAmountFor",
                                 "FAmount",
                                 "FSettleAmountFor",
                                 "FSettleAmount",
                                 "FDeptID",
                                 "FEmpID"};

// In the order of the Table enumeration.
const TableDef kTables[] = {
    {"t_SystemProfile", kSystemProfile},
    {"t_PeriodDate", kPeriodDate},
    {"t_Currency", kCurrency},
    {"t_UnitGroup", kUnitGroup},
    {"t_MeasureUnit", kMeasureUnit},
    {"t_ICItemGroup", kNumberedItem},
    {"t_Department", kDepartment},
    {"t_Emp", kEmployee},
    {"t_Stock", kStock},
    {"t_StockPlace", kStockPlace},
    {"t_AuxItem", kAuxItem},
    {"t_Account", kAccount},
    {"t_SettleType", kNumberedItem},
    {"t_SaleStyle", kSaleStyle},
    {"t_Rpt_Content", kReport},
    {"t_UserMenuStore", kFavourite},
    {"t_User", kUser},
    {"t_Customer", kCustomer},
    {"t_Supplier", kSupplier},
    {"t_PurchasePrice", kPurchasePrice},
    {"t_SalePrice", kSalePrice},
    {"t_ICItem", kMaterial},
    {"ICInventory", kInventory},
    {"POInventory", kVirtualInventory},
    {"POOrder", kPurchaseOrder},
    {"POOrderEntry", kOrderEntry},
    {"SEOrder", kSalesOrder},
    {"SEOrderEntry", kOrderEntry},
    {"ICPurchase", kPurchaseInvoice},
    {"ICPurchaseEntry", kPurchaseInvoiceEntry},
    {"ICSale", kSalesInvoice},
    {"ICSaleEntry", kSalesInvoiceEntry},
    {"ICStockBill", kStockBill},
    {"ICStockBillEntry", kStockBillEntry},
    {"t_RP_Bill", kRpBill},
    {"t_RP_Contact", kRpContact},
};
// Catches a count mismatch between kTables and the enumeration, but not two entries swapped in
// order.
static_assert(std::size(kTables) == kTableCount);

}  // namespace

// Indexes kTables by the enumeration value, which relies on both being in the same order.
const TableDef& Describe(Table table) {
    return kTables[static_cast<std::size_t>(table)];
}

// The text goes into the batch's shared text_ buffer, and the cell keeps its offset and length
// rather than a pointer. This keeps the reference valid when text_ grows and reallocates. Both
// fields are 32-bit, so a batch's text must stay below 4 GiB.
RowBatch::Builder& RowBatch::Builder::Put(std::string_view v) {
    Cell cell;
    cell.kind = Cell::Kind::Text;
    cell.text = {static_cast<std::uint32_t>(batch_->text_.size()), static_cast<std::uint32_t>(v.size())};
    batch_->text_.append(v);
    return Add(cell);
}

// Checks the previous row before starting this one, then records where the new row's cells begin.
// The new row itself is checked only by the next Add, Append or Flush.
RowBatch::Builder RowBatch::Add(Table table) {
    CheckLast();
    tables_.push_back(table);
    starts_.push_back(static_cast<std::uint32_t>(cells_.size()));
    return Builder(*this);
}

// Both batches are checked first, so no half-finished row gets merged. The other batch's row
// starts and text offsets are shifted by this batch's cell and text sizes. For example, with 10
// cells and 200 text bytes here, the other's first row starts at cell 10, and its text at offset 5
// moves to offset 205.
void RowBatch::Append(const RowBatch& other) {
    CheckLast();
    other.CheckLast();
    const auto cellBase = static_cast<std::uint32_t>(cells_.size());
    const auto textBase = static_cast<std::uint32_t>(text_.size());
    tables_.insert(tables_.end(), other.tables_.begin(), other.tables_.end());
    for (std::uint32_t start : other.starts_) starts_.push_back(start + cellBase);
    for (Cell cell : other.cells_) {
        if (cell.kind == Cell::Kind::Text) cell.text.offset += textBase;
        cells_.push_back(cell);
    }
    text_ += other.text_;
}

// Unlike Append, this copies only the row's own text, so each text cell gets a new offset at the
// current end of text_. The copied row is checked only when the next row starts or the batch is
// flushed.
void RowBatch::AppendRow(const RowBatch& other, std::size_t row) {
    CheckLast();
    tables_.push_back(other.tables_[row]);
    starts_.push_back(static_cast<std::uint32_t>(cells_.size()));
    for (Cell cell : other.CellsOf(row)) {
        if (cell.kind == Cell::Kind::Text) {
            const std::string_view text = other.Text(cell);
            cell.text.offset = static_cast<std::uint32_t>(text_.size());
            text_ += text;
        }
        cells_.push_back(cell);
    }
}

// A batch with no rows passes. The last row's value count is the number of cells after its start,
// so a system profile row with 3 values throws with a message naming t_SystemProfile, 3 values and
// 4 columns.
void RowBatch::CheckLast() const {
    if (tables_.empty()) return;
    const TableDef& def = Describe(tables_.back());
    const std::size_t given = cells_.size() - starts_.back();
    if (given != def.columns.size())
        throw std::logic_error(std::string("a row of ") + def.name + " has " + std::to_string(given) +
                               " values for " + std::to_string(def.columns.size()) + " columns");
}

void RowBatch::Clear() {
    tables_.clear();
    starts_.clear();
    cells_.clear();
    text_.clear();
}

// Empty batches never reach the sink, and the last row is checked before the batch is handed over.
// Clear runs even though the sink should leave the batch empty, so Row and Append always continue
// into an empty batch.
void RowWriter::Flush() {
    if (batch_.Empty()) return;
    batch_.CheckLast();
    sink_.Write(batch_);
    batch_.Clear();
}

}  // namespace demodata
